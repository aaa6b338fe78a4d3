#pragma once

// A counted reference to an interface: copying adds a reference, assigning nullptr (or
// another reference) releases the one held.

#include <cstddef>
#include <utility>

template <class T>
class ComPtr {
 public:
  ComPtr() = default;
  ComPtr(std::nullptr_t) {}  // NOLINT(google-explicit-constructor): reads as `= nullptr`
  ComPtr(const ComPtr& other) : pointer_(other.pointer_) { AddRef(); }
  ComPtr(ComPtr&& other) noexcept : pointer_(std::exchange(other.pointer_, nullptr)) {}
  ~ComPtr() { Reset(); }

  ComPtr& operator=(const ComPtr& other) {
    if (this != &other) {
      ComPtr copy(other);
      std::swap(pointer_, copy.pointer_);
    }
    return *this;
  }
  ComPtr& operator=(ComPtr&& other) noexcept {
    if (this != &other) {
      Reset();
      pointer_ = std::exchange(other.pointer_, nullptr);
    }
    return *this;
  }
  ComPtr& operator=(std::nullptr_t) {
    Reset();
    return *this;
  }

  T* Get() const { return pointer_; }
  T* operator->() const { return pointer_; }
  explicit operator bool() const { return pointer_ != nullptr; }

  // For the `void** object` argument of QueryInterface and CoCreateInstance: releases the
  // reference held, and takes the one the call stores.
  class OutParam {
   public:
    explicit OutParam(ComPtr& owner) : owner_(owner) {}
    ~OutParam() { owner_.pointer_ = static_cast<T*>(received_); }
    OutParam(const OutParam&) = delete;
    OutParam& operator=(const OutParam&) = delete;
    operator void**() { return &received_; }  // NOLINT(google-explicit-constructor)

   private:
    ComPtr& owner_;
    void* received_ = nullptr;
  };
  OutParam Receive() {
    Reset();
    return OutParam(*this);
  }

 private:
  void AddRef() {
    if (pointer_) pointer_->AddRef();
  }
  void Reset() {
    if (T* held = std::exchange(pointer_, nullptr)) held->Release();
  }

  T* pointer_ = nullptr;
};
