// CAbortToken: the user's abort, as everything below the output sink reads it. Each command and
// engine has one (CReporter), made from its sink, whose IsAborted is the question the documents
// name (the console sink's answer is the process's abort flag, which the signal handler sets), and
// lends it to the connection it works through: the connection's waits, socket, browser, CD
// recorder and player session all read that one token. ThrowIfAborted is each component's one rule
// for the abort: a failure met during the user's abort is that component's own abort.
// Holds nothing but its source, fixed at construction: as thread-safe as the source is (the console
// sink's flag is atomic). The work reads it on the main thread.
#pragma once

#include <functional>
#include <utility>

#include "messages/CPellaxException.h"
#include "output/COutputSink.h"

class CAbortToken {
  public:
    // Asks sink's IsAborted. sink must outlive the token.
    explicit CAbortToken(COutputSink& sink) : source_([&sink] { return sink.IsAborted(); }) {}
    // Asks source; an empty one never says the user has aborted.
    explicit CAbortToken(std::function<bool()> source) : source_(std::move(source)) {}
    CAbortToken(const CAbortToken&) = delete;
    CAbortToken& operator=(const CAbortToken&) = delete;

    // Whether the user has aborted; the source is asked each time.
    bool IsAborted() const { return source_ && source_(); }
    // Whether failure, caught while the work ran (null: one that is no CPellaxException), ends the
    // work as the user's abort: it says it is one (CPellaxException::IsUserAbort), or the user has
    // aborted by now (a transfer or a wait the abort stopped may fail in other words). The source
    // is asked only when failure does not say so.
    bool EndedByAbort(const CPellaxException* failure) const {
        return (failure != nullptr && failure->IsUserAbort()) || IsAborted();
    }
    // Throws E's abort (the component's CComponentException with its abort code) when
    // EndedByAbort(failure): with failure null, when the user has aborted.
    template <typename E>
    void ThrowIfAborted(const CPellaxException* failure = nullptr) const {
        if (EndedByAbort(failure)) throw E::UserAbort();
    }

  private:
    std::function<bool()> source_;  // empty: never aborted
};
