// Turns any exception that leaves a step of work into the component's own exception, with the
// text of a caught CPellaxException as its reason (CPellaxException::AppendInner); an
// exception of another kind appends nothing. No state; any thread.
#pragma once

#include "messages/CPellaxException.h"

// Runs body and returns what it returns; when it throws, throws make()'s exception instead, with
// the inner text appended, except that an exception of one of the classes Passing (an abort the
// caller tells apart) passes on unchanged. make runs inside the handler, so it sees the state the
// failure left.
template <typename... Passing, typename Body, typename Make>
auto RunWrappedPassing(Body body, Make make) -> decltype(body()) {
    try {
        return body();
    } catch (const CPellaxException& inner) {
        if (((dynamic_cast<const Passing*>(&inner) != nullptr) || ...)) throw;
        auto e = make();
        e.AppendInner(inner);
        throw e;
    } catch (...) {
        throw make();
    }
}

// RunWrappedPassing where nothing passes.
template <typename Body, typename Make>
auto RunWrapped(Body body, Make make) -> decltype(body()) {
    return RunWrappedPassing<>(body, make);
}
