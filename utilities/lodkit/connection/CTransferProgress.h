// CTransferProgress: the application's controller of a track file's transfer. After every step of
// chunks it shows the percentage of the file done under its label on its own output sink and says
// to go on unless the user has aborted; a wait for the peer that runs out stops the transfer. The
// sink operations are left to a subclass (CTransferForwarder), so this class is abstract.
// Used on the thread that runs the transfer (the main thread).
#pragma once

#include <cstdint>
#include <string>

#include "TransferController.h"
#include "output/COutputSink.h"

class CTransferProgress : public orvo::TransferController, public COutputSink {
  public:
    // Progress steps per file.
    static constexpr std::uint32_t kSteps = 100;

    // label is the text shown before the percentage. The poll time-out comes from CLKSettings.
    explicit CTransferProgress(const std::string& label);

    // event false (a wait ran out): false, nothing shown. Otherwise Progress(label, percent done;
    // 0 without a file object) and whether the user has not aborted. first is not used.
    bool onEvent(bool event, orvo::FileObject* file, bool first) override;
    // Whether the user has aborted: asked while the transfer waits for the peer.
    bool aborted() override;

  private:
    std::string label_;  // shown before the percentage
};
