/*
 * Defaults of RcCmd: a command is not persistent unless a subclass overrides isPersistent.
 */
#include "RcCmd.h"

RcCmd::~RcCmd() = default;

bool RcCmd::isPersistent() {
    return false;
}
