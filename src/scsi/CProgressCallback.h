#pragma once

#include <functional>

// Calls a function with one integer; an unset callback prints the error line and does nothing.
class CProgressCallback {
  public:
    CProgressCallback() = default;
    explicit CProgressCallback(std::function<void(int)> fn) : m_fn(std::move(fn)) {}
    virtual ~CProgressCallback() = default;
    virtual void operator()(int value) const;

  private:
    std::function<void(int)> m_fn;
};
