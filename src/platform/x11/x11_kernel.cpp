// The kernel services on X11. The single-instance mutex is an X selection:
// owned by a window of ours, so the X server frees it when this process
// ends however it ends, and one per X display, as a mutex is one per
// Windows session. A later copy reaches the running one through a window of
// a connection of the running copy's own, named on the selection's owner.
// The executable's path comes from /proc.
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/kernel.h"
#include "platform/x11/x11_connection.h"

namespace qv {

namespace {

using namespace x11;

// What a failed CreateMutexA leaves as the last error when there is no
// display to hold the name (ERROR_INVALID_HANDLE).
constexpr DWORD kNoDisplayError = 6;

thread_local DWORD lastError = ERROR_SUCCESS;

DescriptorWatch& Watch() {
    static DescriptorWatch watch;
    return watch;
}

// "Local\" names the session's namespace explicitly: the same name.
std::string MutexKey(const char* lpName) {
    std::string name = lpName ? lpName : "";
    const std::string local = "Local\\";
    if (name.compare(0, local.size(), local) == 0) name.erase(0, local.size());
    return name;
}

// Who owns the single-instance selection; none when nobody does.
xcb_window_t SelectionOwner(xcb_connection_t* c, xcb_atom_t selection) {
    xcb_get_selection_owner_reply_t* current =
        xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, selection), nullptr);
    const xcb_window_t owner = current ? current->owner : xcb_window_t{XCB_WINDOW_NONE};
    std::free(current);
    return owner;
}

// The property on the selection's owner that names the listening window, and
// the message a later copy sends it.
constexpr char kListenerProperty[] = "_QUORVEL_LISTENER";
constexpr char kLaterCopyMessage[] = "_QUORVEL_LATER_COPY";
// A later copy's command: the window that waits for the answer, a serial, the
// command's number and how many milliseconds the caller waits (0 from a copy
// that does not say). The answer names the serial and carries the status.
constexpr char kRequestMessage[] = "_QUORVEL_REQUEST";
constexpr char kAnswerMessage[] = "_QUORVEL_ANSWER";
// The answer's line for the caller's user, a UTF-8 property of the caller's
// window set before the answer is sent.
constexpr char kAnswerDetail[] = "_QUORVEL_ANSWER_DETAIL";

// Sends a client message to a window's own client (no event mask).
bool SendClientMessage(xcb_connection_t* c, xcb_window_t to, xcb_atom_t type, std::uint32_t d0, std::uint32_t d1,
                       std::uint32_t d2, std::uint32_t d3 = 0) {
    const xcb_client_message_event_t event = ClientMessage(to, type, {d0, d1, d2, d3, 0});
    xcb_generic_error_t* error = xcb_request_check(
        c, xcb_send_event_checked(c, 0, to, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&event)));
    const bool sent = error == nullptr;
    std::free(error);
    return sent;
}

// The listening window of the copy that holds the name, or none; `holder`
// gets the window that holds the name.
xcb_window_t ListenerOf(Connection& x, const std::string& key, xcb_window_t* holder = nullptr) {
    const xcb_window_t owner = SelectionOwner(x.Conn(), x.Atom("_QUORVEL_MUTEX_" + key));
    if (holder) *holder = owner;
    if (owner == XCB_WINDOW_NONE) return XCB_WINDOW_NONE;
    const auto listener = x.Property32(owner, x.Atom(kListenerProperty), 1);
    if (!listener || listener->empty()) return XCB_WINDOW_NONE;
    return listener->front();
}

// A connection of its own, so that the loop can wait on its descriptor: the
// services' connection reads events while it waits for replies, which would
// leave a message in its queue with nothing to wake the loop.
struct Listener {
    xcb_connection_t* c = nullptr;
    xcb_window_t window = XCB_WINDOW_NONE;
    xcb_atom_t message = XCB_ATOM_NONE;
    xcb_atom_t request = XCB_ATOM_NONE;
    xcb_atom_t answer = XCB_ATOM_NONE;
    xcb_atom_t detail = XCB_ATOM_NONE;
    xcb_atom_t utf8 = XCB_ATOM_NONE;
    std::function<void()> onCall;
    KernelServices::CopyRequest onRequest;
    // Written to after every wait for a reply on the connection: xcb reads
    // whatever came meanwhile into its own queue, where the socket's
    // readiness no longer tells of it, so the loop is woken here instead.
    int wake[2] = {-1, -1};

    using Clock = std::chrono::steady_clock;

    void Wake() const {
        const char byte = 0;
        if (wake[1] >= 0 && ::write(wake[1], &byte, 1) < 0) {
            // Full: a wake-up is on its way already.
        }
    }

    // Runs the calls that have come, in the order they came; false once the
    // connection is gone. All are read first: a call may run a nested loop
    // that comes back here.
    bool Hear() {
        char drained[64];
        while (wake[0] >= 0 && ::read(wake[0], drained, sizeof drained) > 0) {
        }
        struct Heard {
            bool request;
            std::uint32_t from, serial, command, waitMs;
        };
        std::vector<Heard> heard;
        // Those xcb read in while it waited for a reply come first.
        while (xcb_generic_event_t* event = xcb_poll_for_event(c)) {
            if ((event->response_type & 0x7F) == XCB_CLIENT_MESSAGE) {
                const auto* m = reinterpret_cast<const xcb_client_message_event_t*>(event);
                if (m->window == window && m->type == message) heard.push_back({false, 0, 0, 0, 0});
                if (m->window == window && m->type == request && m->format == 32)
                    heard.push_back(
                        {true, m->data.data32[0], m->data.data32[1], m->data.data32[2], m->data.data32[3]});
            }
            std::free(event);
        }
        const Clock::time_point now = Clock::now();
        for (const Heard& h : heard) {
            if (!h.request) {
                if (onCall) onCall();
                continue;
            }
            if (!onRequest) continue;
            // Counted from now, which is later than the caller's own count
            // began: a command is never dropped while its caller still waits.
            const bool bounded = h.waitMs != 0;
            const Clock::time_point deadline = now + std::chrono::milliseconds(h.waitMs);
            onRequest(
                h.command,
                [this, h](DWORD status, const std::string& line) {
                    // The caller may have given up and gone: nothing to tell then.
                    if (!line.empty())
                        xcb_change_property(c, XCB_PROP_MODE_REPLACE, h.from, detail, utf8, 8,
                                            static_cast<std::uint32_t>(line.size()), line.data());
                    SendClientMessage(c, h.from, answer, h.serial, status, 0);
                    Wake();
                },
                [this, h, bounded, deadline] {
                    if (bounded && Clock::now() >= deadline) return false;
                    // The caller's window goes with its connection, when it
                    // gives up or ends in any way.
                    xcb_get_window_attributes_reply_t* attributes =
                        xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, h.from), nullptr);
                    Wake();
                    const bool exists = attributes != nullptr;
                    std::free(attributes);
                    return exists;
                });
        }
        return !xcb_connection_has_error(c);
    }
};

class X11Kernel final : public KernelServices {
public:
    HANDLE CreateMutexA(void* /*lpMutexAttributes*/, BOOL /*bInitialOwner*/, const char* lpName) override {
        Connection& x = Connection::Get();
        if (!x.Connected()) {
            lastError = kNoDisplayError;
            return nullptr;
        }
        const std::string name = MutexKey(lpName);
        if (name.empty()) {
            // An unnamed mutex is always a new one.
            lastError = ERROR_SUCCESS;
            return reinterpret_cast<HANDLE>(static_cast<std::uintptr_t>(++unnamed_));
        }
        const xcb_atom_t selection = x.Atom("_QUORVEL_MUTEX_" + name);
        const xcb_window_t owner = x.MakeHiddenWindow(true);
        xcb_connection_t* c = x.Conn();
        // Looking and taking under one grab: two copies started together
        // cannot both find the name free.
        xcb_grab_server(c);
        const bool taken = SelectionOwner(c, selection) != XCB_WINDOW_NONE;
        if (!taken) xcb_set_selection_owner(c, owner, selection, XCB_CURRENT_TIME);
        xcb_ungrab_server(c);
        xcb_flush(c);
        if (taken) {
            xcb_destroy_window(c, owner);
            xcb_flush(c);
            lastError = ERROR_ALREADY_EXISTS;
        } else {
            lastError = ERROR_SUCCESS;
            owners_[name] = owner;
        }
        // The handle is never waited on; the selection lasts as long as the
        // process (its window is never destroyed).
        return reinterpret_cast<HANDLE>(static_cast<std::uintptr_t>(selection));
    }

    DWORD GetLastError() override { return lastError; }

    std::string ModuleFileName() override {
        std::string path(4096, '\0');
        const ssize_t n = ::readlink("/proc/self/exe", path.data(), path.size());
        if (n <= 0 || static_cast<size_t>(n) >= path.size()) return "";
        path.resize(static_cast<size_t>(n));
        return path;
    }

    void ListenForLaterCopies(const char* name, std::function<void()> onCall) override {
        if (Listener* listener = ListenerFor(MutexKey(name))) listener->onCall = std::move(onCall);
    }

    void ListenForRequests(const char* name, CopyRequest onRequest) override {
        if (Listener* listener = ListenerFor(MutexKey(name))) listener->onRequest = std::move(onRequest);
    }

    AskResult AskRunningCopy(const char* name, DWORD command, DWORD timeoutMs, bool untilGone,
                             DWORD* status, std::string* detail) override;

    BOOL CallRunningCopy(const char* name) override {
        Connection& x = Connection::Get();
        if (!x.Connected()) return FALSE;
        const xcb_window_t listener = ListenerOf(x, MutexKey(name));
        if (listener == XCB_WINDOW_NONE) return FALSE;
        return SendClientMessage(x.Conn(), listener, x.Atom(kLaterCopyMessage), 0, 0, 0) ? TRUE : FALSE;
    }

private:
    // The listener of a name this process holds, made on first use; nullptr
    // when the name is not ours or the loop cannot watch a connection.
    Listener* ListenerFor(const std::string& key) {
        const auto owner = owners_.find(key);
        if (owner == owners_.end() || !Watch()) return nullptr;
        if (const auto heard = listeners_.find(key); heard != listeners_.end()) return heard->second.get();
        Connection& x = Connection::Get();
        const char* display = x.DisplayName().empty() ? nullptr : x.DisplayName().c_str();
        xcb_connection_t* c = xcb_connect(display, nullptr);
        if (xcb_connection_has_error(c)) {
            xcb_disconnect(c);
            return nullptr;
        }
        auto listener = std::make_unique<Listener>();
        listener->c = c;
        listener->window = xcb_generate_id(c);
        listener->message = x.Atom(kLaterCopyMessage);
        listener->request = x.Atom(kRequestMessage);
        listener->answer = x.Atom(kAnswerMessage);
        listener->detail = x.Atom(kAnswerDetail);
        listener->utf8 = x.Ewmh()->UTF8_STRING;
        const std::uint32_t overrideRedirect[] = {1};
        xcb_create_window(c, 0, listener->window, x.Root(), -100, -100, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                          XCB_COPY_FROM_PARENT, XCB_CW_OVERRIDE_REDIRECT, overrideRedirect);
        xcb_flush(c);
        xcb_change_property(x.Conn(), XCB_PROP_MODE_REPLACE, owner->second, x.Atom(kListenerProperty),
                            XCB_ATOM_WINDOW, 32, 1, &listener->window);
        xcb_flush(x.Conn());
        // Lives as long as the process, as the loop's watch on it does.
        Listener* heard = listener.get();
        listeners_.emplace(key, std::move(listener));
        Watch()(xcb_get_file_descriptor(c), [heard] { return heard->Hear(); });
        if (::pipe2(heard->wake, O_NONBLOCK | O_CLOEXEC) == 0) {
            Watch()(heard->wake[0], [heard] {
                heard->Hear();
                return true;
            });
        } else {
            heard->wake[0] = heard->wake[1] = -1;
        }
        return heard;
    }

    std::uintptr_t unnamed_ = 0;
    // The selections this process owns, by name, and their owner windows.
    std::map<std::string, xcb_window_t> owners_;
    std::map<std::string, std::unique_ptr<Listener>> listeners_;
};

// The answer's line set on the caller's window, "" without one.
std::string DetailOf(xcb_connection_t* c, xcb_window_t self, xcb_atom_t property) {
    xcb_get_property_reply_t* reply =
        xcb_get_property_reply(c, xcb_get_property(c, 0, self, property, XCB_GET_PROPERTY_TYPE_ANY, 0, 4096), nullptr);
    if (!reply) return "";
    std::string text(static_cast<const char*>(xcb_get_property_value(reply)),
                     static_cast<size_t>(xcb_get_property_value_length(reply)));
    std::free(reply);
    return text;
}

// The caller's side: a connection of its own, whose window gets the answer
// and hears of the listener's end (the running copy's windows go with its
// process, however it ends).
X11Kernel::AskResult X11Kernel::AskRunningCopy(const char* name, DWORD command, DWORD timeoutMs, bool untilGone,
                                               DWORD* status, std::string* detail) {
    Connection& x = Connection::Get();
    if (!x.Connected()) return AskResult::NoCopy;
    xcb_window_t holder = XCB_WINDOW_NONE;
    const xcb_window_t listener = ListenerOf(x, MutexKey(name), &holder);
    if (listener == XCB_WINDOW_NONE) return AskResult::NoCopy;
    const char* display = x.DisplayName().empty() ? nullptr : x.DisplayName().c_str();
    xcb_connection_t* c = xcb_connect(display, nullptr);
    struct Closer {
        xcb_connection_t* c;
        ~Closer() { xcb_disconnect(c); }
    } closer{c};
    if (xcb_connection_has_error(c)) return AskResult::NoCopy;
    // Watching both windows before asking: an end that comes after is heard.
    // The name is free once the window that holds it has gone.
    const std::uint32_t structure[] = {XCB_EVENT_MASK_STRUCTURE_NOTIFY};
    for (xcb_window_t w : {listener, holder}) {
        xcb_generic_error_t* gone =
            xcb_request_check(c, xcb_change_window_attributes_checked(c, w, XCB_CW_EVENT_MASK, structure));
        if (gone) {
            std::free(gone);
            return AskResult::NoCopy;
        }
    }
    const xcb_window_t self = xcb_generate_id(c);
    const std::uint32_t overrideRedirect[] = {1};
    xcb_create_window(c, 0, self, x.Root(), -100, -100, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT,
                      XCB_CW_OVERRIDE_REDIRECT, overrideRedirect);
    const std::uint32_t serial = static_cast<std::uint32_t>(::getpid());
    const xcb_atom_t answer = x.Atom(kAnswerMessage);
    if (!SendClientMessage(c, listener, x.Atom(kRequestMessage), self, serial, command, timeoutMs))
        return AskResult::NoCopy;

    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    bool answered = false, listenerGone = false, holderGone = false;
    for (;;) {
        while (xcb_generic_event_t* event = xcb_poll_for_event(c)) {
            const int type = event->response_type & 0x7F;
            if (type == XCB_DESTROY_NOTIFY) {
                const xcb_window_t w = reinterpret_cast<const xcb_destroy_notify_event_t*>(event)->window;
                listenerGone = listenerGone || w == listener;
                holderGone = holderGone || w == holder;
            }
            if (type == XCB_CLIENT_MESSAGE) {
                const auto* m = reinterpret_cast<const xcb_client_message_event_t*>(event);
                if (m->window == self && m->type == answer && m->format == 32 && m->data.data32[0] == serial) {
                    answered = true;
                    *status = m->data.data32[1];
                    if (detail) *detail = DetailOf(c, self, x.Atom(kAnswerDetail));
                }
            }
            std::free(event);
        }
        if (answered && !(untilGone && *status == 0)) return AskResult::Answered;
        if (answered && holderGone) return AskResult::Answered;
        if (!answered && (listenerGone || holderGone)) return AskResult::Ended;
        if (xcb_connection_has_error(c)) return AskResult::NoAnswer;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0) return AskResult::NoAnswer;
        pollfd fd{xcb_get_file_descriptor(c), POLLIN, 0};
        ::poll(&fd, 1, static_cast<int>(left));
    }
}

}  // namespace

namespace x11 {

void SetDescriptorWatch(DescriptorWatch watch) { Watch() = std::move(watch); }

}  // namespace x11

KernelServices& DefaultKernel() {
    static X11Kernel kernel;
    return kernel;
}

}  // namespace qv
