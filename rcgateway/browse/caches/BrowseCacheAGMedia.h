// BrowseCacheAGMedia: the server-side cursor over the albums of one artist or one genre. Its
// synchronisation narrows the range to that artist's or genre's albums, and its jumps by name stay
// within them. A server above protocol 01.03 lists them, asked with "FIXED", as plain album entries.
// A jump by number has no meaning here: it completes at once with BCI_Error.
// Threads and lifetime: as BrowseCacheImpl.
#pragma once

#include <string>

#include "BrowseCacheImpl.h"

class BrowseCacheAGMedia : public BrowseCacheImpl {
  public:
    // name: the artist or genre.
    BrowseCacheAGMedia(GatewayBase* gw, const std::string& name);

    int getRecordKind() override { return fixed_ ? LT_MEDIA : getListType(); }
    void dosynch_(int tid) override;
    void jumpToName(const std::string& name, int match) override;
    void jumpToNum(uint32_t n) override;
    void doplay_(PlayoutGateway* zone, int tid, bool play) override;

    const std::string& name() const { return name_; }

  private:
    std::string name_;  // the artist or genre
};
