// The root of the form framework: TObject, event types, the message record and
// a small property helper so that program code can write `Form3->Top = y` and
// have the window move at once, as it reads in the VCL.
#pragma once

#include <functional>
#include <string>
#include <utility>

#include "platform/wintypes.h"

class TObject {
public:
    TObject() = default;
    TObject(const TObject&) = delete;
    TObject& operator=(const TObject&) = delete;
    virtual ~TObject() = default;
};

// Event handlers are closures over the handling form, as in the VCL.
using TNotifyEvent = std::function<void(TObject* Sender)>;

// Binds a form's method as an event handler: `Button1->OnClick = Handler(this, &TForm3::Button1Click)`.
template <class C>
TNotifyEvent Handler(C* self, void (C::*method)(TObject*)) {
    return [self, method](TObject* Sender) { (self->*method)(Sender); };
}

// A window message as a form's Dispatch sees it.
struct TMessage {
    qv::UINT Msg = 0;
    qv::WPARAM WParam = 0;
    qv::LPARAM LParam = 0;
    qv::LRESULT Result = 0;
};

// A value that runs code when it is read or written. Reads convert to T;
// assignment calls the setter. Use Get() where a conversion is not applied
// (member calls, template operators).
template <typename T>
class TProperty {
public:
    using Getter = std::function<T()>;
    using Setter = std::function<void(const T&)>;

    TProperty(Getter get, Setter set) : get_(std::move(get)), set_(std::move(set)) {}
    TProperty(const TProperty&) = delete;

    T Get() const { return get_(); }
    operator T() const { return get_(); }
    TProperty& operator=(const T& value) {
        set_(value);
        return *this;
    }
    TProperty& operator=(const TProperty& other) {
        set_(other.Get());
        return *this;
    }
    template <typename U>
    bool operator==(const U& other) const { return get_() == other; }

private:
    Getter get_;
    Setter set_;
};

// A property that can only be read.
template <typename T>
class TReadOnlyProperty {
public:
    explicit TReadOnlyProperty(std::function<T()> get) : get_(std::move(get)) {}
    TReadOnlyProperty(const TReadOnlyProperty&) = delete;
    TReadOnlyProperty& operator=(const TReadOnlyProperty&) = delete;

    T Get() const { return get_(); }
    operator T() const { return get_(); }

private:
    std::function<T()> get_;
};
