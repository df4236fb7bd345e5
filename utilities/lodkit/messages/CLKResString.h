// The CResString part of a command driver or engine: formats the component's messages from its
// static base (one of CMessageBases), first code 1. Borrows the base; reads it at each format.
#pragma once

#include "messages/CResString.h"

class CLKResString : public CResString {
  public:
    // *base must outlive this object (the bases are statics).
    explicit CLKResString(const int& base) : base_(base) {}
    int GetResourceBase() const override { return base_; }
    int GetFirstCode() const override { return 1; }

  private:
    const int& base_;  // the component's static message base
};
