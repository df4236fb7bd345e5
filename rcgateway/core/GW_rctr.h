// GW_rctr: the reference-counting base of commands, composite commands and browse caches, and
// GW_refct, a member that holds one reference on such an object for its own lifetime.
// A holder takes a reference by adding 1 to refct directly; Release drops one and deletes the object
// at zero. The count is atomic: commands are retained on the sender's thread and released on the
// connection's receive thread.
#pragma once

#include <atomic>

class GW_rctr {
  public:
    GW_rctr() = default;
    virtual ~GW_rctr();
    GW_rctr(const GW_rctr&) = delete;
    GW_rctr& operator=(const GW_rctr&) = delete;

    // Drops one reference; destroys the object when the count reaches 0.
    void Release();

    // The number of references held; starts at 0.
    std::atomic<int> refct{0};
};

class GW_refct {
  public:
    // Takes one reference on obj (may be null).
    explicit GW_refct(GW_rctr* obj);
    // Releases the reference held, if any.
    virtual ~GW_refct();
    GW_refct(const GW_refct&) = delete;
    GW_refct& operator=(const GW_refct&) = delete;

    GW_rctr* get() const { return obj_; }

  private:
    GW_rctr* obj_;
};
