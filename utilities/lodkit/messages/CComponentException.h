// The exception class of one component, derived directly from CPellaxException: each Tag gives a
// distinct class with its own message base (0 until InitMessageBases sets it), so a handler for one
// component's exceptions never catches another's. Message code N is entry base + N - 1.
// The mode says whether the text of the last system error (errno at construction) is appended
// never, when the thrower asks for it (a bool after the code), or always. AbortCode is the code
// of the user's abort for a component that has one (0: none); such a component's exception that
// wraps the user's abort becomes that abort (AppendInner), so the abort is told in the words of the
// component it ended, and one without an abort code carries the abort on in its inner text.
// The bases are written once at start-up, before any thread runs; read from any thread after.
#pragma once

#include <cerrno>
#include <type_traits>

#include "messages/CPellaxException.h"

enum class SystemText { Never, OnRequest, Always };

template <typename Tag, SystemText Mode = SystemText::Never, int AbortCode = 0>
class CComponentException : public CPellaxException {
  public:
    static inline int messageBase_ = 0;           // this class's message base
    static constexpr int kAbortCode = AbortCode;  // the code of the user's abort; 0: none

    template <typename... Inserts, SystemText M = Mode,
              typename = std::enable_if_t<M != SystemText::OnRequest>>
    explicit CComponentException(int code, const Inserts&... inserts) {
        int error = errno;
        Raise(messageBase_, code, CResArgs{CResArg(inserts)...});
        if (Mode == SystemText::Always) AppendErrorNumber(error);
    }

    template <typename... Inserts, SystemText M = Mode,
              typename = std::enable_if_t<M == SystemText::OnRequest>>
    CComponentException(int code, bool withSystemText, const Inserts&... inserts) {
        int error = errno;
        Raise(messageBase_, code, CResArgs{CResArg(inserts)...});
        if (withSystemText) AppendErrorNumber(error);
    }

    // The component's abort: the exception of its AbortCode alone.
    static CComponentException UserAbort() {
        static_assert(AbortCode != 0, "the component has no abort code");
        if constexpr (Mode == SystemText::OnRequest) {
            return CComponentException(AbortCode, false);
        } else {
            return CComponentException(AbortCode);
        }
    }

    int GetFirstCode() const override { return 1; }
    bool IsUserAbort() const override {
        return (AbortCode != 0 && GetCode() == AbortCode) || CPellaxException::IsUserAbort();
    }

    // As CPellaxException::AppendInner, but for an inner user's abort in a component that has an
    // abort code: this becomes the component's own abort, whose text replaces its own.
    void AppendInner(const CPellaxException& inner) {
        if (AbortCode != 0 && inner.IsUserAbort()) {
            Raise(messageBase_, AbortCode, CResArgs{});
            MarkAbortInside();
            return;
        }
        CPellaxException::AppendInner(inner);
    }
};
