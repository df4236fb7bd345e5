// CallBackAdaptorArg2: the completion callback of a command, an owner object and one of its member
// functions taking (command pointer, result). CallBackAdaptorArg2_Impl binds them; MakeCallBack
// allocates one. A call with a null owner does nothing. The command that holds an adaptor owns it.
// Called on the connection's receive thread; holds no lock.
#pragma once

template <typename A1, typename A2>
class CallBackAdaptorArg2 {
  public:
    virtual ~CallBackAdaptorArg2() = default;
    virtual void operator()(A1 a1, A2 a2) = 0;
    // A new adaptor with the same target; the caller owns it.
    virtual CallBackAdaptorArg2* clone() const = 0;
};

template <typename A1, typename A2, typename Owner>
class CallBackAdaptorArg2_Impl : public CallBackAdaptorArg2<A1, A2> {
  public:
    typedef void (Owner::*Function)(A1, A2);

    CallBackAdaptorArg2_Impl(Owner* owner, Function fn) : owner_(owner), fn_(fn) {}

    void operator()(A1 a1, A2 a2) override {
        if (owner_) (owner_->*fn_)(a1, a2);
    }
    CallBackAdaptorArg2<A1, A2>* clone() const override { return new CallBackAdaptorArg2_Impl(owner_, fn_); }

    Owner* owner() const { return owner_; }
    Function function() const { return fn_; }

  private:
    Owner* owner_;  // the object called; may be null
    Function fn_;
};

// Allocates an adaptor bound to owner and fn; the caller owns it.
template <typename A1, typename A2, typename Owner>
CallBackAdaptorArg2<A1, A2>* MakeCallBack(Owner* owner, void (Owner::*fn)(A1, A2)) {
    return new CallBackAdaptorArg2_Impl<A1, A2, Owner>(owner, fn);
}
