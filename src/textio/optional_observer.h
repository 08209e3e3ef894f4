#pragma once

namespace greldock {

// An observer that a program may set or leave out. Without one, calls go to
// an observer that does nothing, so that the code it watches tests for none.
template <class Observer>
class OptionalObserver {
  public:
    // Null for none, the usual case.
    void set(Observer* observer) { observer_ = observer != nullptr ? observer : &none_; }
    Observer* operator->() const { return observer_; }
    Observer& operator*() const { return *observer_; }

  private:
    inline static Observer none_;
    Observer* observer_ = &none_;
};

}  // namespace greldock
