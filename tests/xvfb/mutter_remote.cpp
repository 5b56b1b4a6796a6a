// Drives a headless mutter through its own D-Bus interfaces, for the mutter
// tests: keys through a remote-desktop session (mutter takes no virtual
// keyboard from Wayland clients), pictures through a screen cast of its
// monitor read by GStreamer's PipeWire source. Mutter ends a session when the
// connection that made it goes, so GDBus (not a D-Bus command line, one
// connection a call) holds each for the run.
//
//   mutter_remote keyboard FD   a keyboard for the whole session: mutter's
//       seat has one only while a remote desktop is started, and a client
//       that sees it come misses the keys it brought. "ready" on the open
//       socket FD once it is there; then for each line "keys KEY..." read
//       from it, KEY an evdev code ("+56" held, "-56" let go, "62" tapped, in
//       order), "ok" or "error ..." back. Ends when the socket does.
//   mutter_remote capture PNG       the monitor's picture, as mutter composes it
//
// Status 0 when done; 1 with one line on standard error otherwise. Every wait
// is bounded: a call 10 s, the stream 10 s, the reader 20 s.
#include <gio/gio.h>

#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr int kCallTimeoutMs = 10000;
constexpr const char* kRemoteDesktop = "org.gnome.Mutter.RemoteDesktop";
constexpr const char* kScreenCast = "org.gnome.Mutter.ScreenCast";

class Bus {
public:
    Bus() {
        GError* error = nullptr;
        connection_ = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
        if (!connection_) Fail("no session bus", error);
    }
    ~Bus() {
        if (connection_) g_object_unref(connection_);
    }
    Bus(const Bus&) = delete;
    Bus& operator=(const Bus&) = delete;

    bool Ok() const { return connection_ != nullptr && failure_.empty(); }
    const std::string& Failure() const { return failure_; }
    GDBusConnection* Connection() const { return connection_; }

    // The reply of `method` (owned by the caller), or null once any call failed.
    GVariant* Call(const char* service, const std::string& path, const std::string& interface, const char* method,
                   GVariant* arguments, const char* replyType) {
        if (!Ok()) {
            if (arguments) g_variant_unref(g_variant_ref_sink(arguments));
            return nullptr;
        }
        GError* error = nullptr;
        GVariant* reply = g_dbus_connection_call_sync(connection_, service, path.c_str(), interface.c_str(), method,
                                                      arguments, G_VARIANT_TYPE(replyType), G_DBUS_CALL_FLAGS_NONE,
                                                      kCallTimeoutMs, nullptr, &error);
        if (!reply) Fail(method, error);
        return reply;
    }

    // A reply of one object path or string.
    std::string CallForString(const char* service, const std::string& path, const std::string& interface,
                              const char* method, GVariant* arguments, const char* replyType) {
        GVariant* reply = Call(service, path, interface, method, arguments, replyType);
        if (!reply) return "";
        const gchar* text = nullptr;
        g_variant_get(reply, replyType[1] == 'o' ? "(&o)" : "(&s)", &text);
        std::string value = text;
        g_variant_unref(reply);
        return value;
    }

    void Fail(const std::string& what, GError* error) {
        if (failure_.empty()) failure_ = what + (error ? std::string(": ") + error->message : std::string());
        if (error) g_error_free(error);
    }

private:
    GDBusConnection* connection_ = nullptr;
    std::string failure_;
};

// A remote-desktop session, started; stopped when it goes.
class RemoteDesktopSession {
public:
    explicit RemoteDesktopSession(Bus& bus) : bus_(bus) {
        path_ = bus_.CallForString(kRemoteDesktop, "/org/gnome/Mutter/RemoteDesktop", kRemoteDesktop, "CreateSession",
                                   nullptr, "(o)");
    }
    ~RemoteDesktopSession() {
        if (!started_) return;
        GVariant* reply = bus_.Call(kRemoteDesktop, path_, Interface(), "Stop", nullptr, "()");
        if (reply) g_variant_unref(reply);
    }
    RemoteDesktopSession(const RemoteDesktopSession&) = delete;
    RemoteDesktopSession& operator=(const RemoteDesktopSession&) = delete;

    void Start() {
        GVariant* reply = bus_.Call(kRemoteDesktop, path_, Interface(), "Start", nullptr, "()");
        if (reply) g_variant_unref(reply);
        started_ = reply != nullptr;
    }

    void Key(unsigned code, bool pressed) {
        GVariant* reply = bus_.Call(kRemoteDesktop, path_, Interface(), "NotifyKeyboardKeycode",
                                    g_variant_new("(ub)", code, pressed), "()");
        if (reply) g_variant_unref(reply);
    }

private:
    static std::string Interface() { return std::string(kRemoteDesktop) + ".Session"; }
    Bus& bus_;
    std::string path_;
    bool started_ = false;
};

// Types `keys` (the words of a "keys" line); an empty reply when typed.
std::string Type(Bus& bus, RemoteDesktopSession& session, const std::vector<std::string>& keys) {
    for (const std::string& key : keys) {
        const bool held = key[0] == '+', letGo = key[0] == '-';
        char* end = nullptr;
        const unsigned long code = std::strtoul(key.c_str() + (held || letGo), &end, 10);
        if (*end != '\0' || code == 0 || code > 767) return "not an evdev key code: " + key;
        if (!letGo) session.Key(static_cast<unsigned>(code), true);
        if (!held) session.Key(static_cast<unsigned>(code), false);
        if (!bus.Ok()) return bus.Failure();
        // Each key its own moment for the client, as typing gives it.
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
    }
    return "";
}

// One line of `in`, without its end; false at the end of `in`.
bool ReadLine(int in, std::string* line) {
    line->clear();
    char c;
    while (read(in, &c, 1) == 1) {
        if (c == '\n') return true;
        if (line->size() < 4096) *line += c;
    }
    return false;
}

bool Say(int socket, const std::string& line) {
    const std::string whole = line + "\n";
    return send(socket, whole.data(), whole.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(whole.size());
}

int Keyboard(Bus& bus, int socket) {
    RemoteDesktopSession session(bus);
    session.Start();
    if (!bus.Ok()) {
        Say(socket, "error " + bus.Failure());
        std::fprintf(stderr, "mutter_remote: %s\n", bus.Failure().c_str());
        return 1;
    }
    // mutter's seat gains the keyboard with its first key, not with the
    // session, and a window focused while the seat has none never gets the
    // keyboard's focus: a Shift typed now, before any client comes, makes it
    // a keyboard there from the start, as a player's is.
    const std::string shift = Type(bus, session, {"42"});
    if (!shift.empty()) {
        Say(socket, "error " + shift);
        return 1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    if (!Say(socket, "ready")) return 1;
    std::string line;
    while (ReadLine(socket, &line)) {
        std::vector<std::string> words;
        std::string word;
        for (char c : line + " ") {
            if (c != ' ') {
                word += c;
            } else if (!word.empty()) {
                words.push_back(word);
                word.clear();
            }
        }
        std::string failure = "not a keys line: " + line;
        if (words.size() > 1 && words[0] == "keys") {
            failure = Type(bus, session, std::vector<std::string>(words.begin() + 1, words.end()));
        }
        if (!Say(socket, failure.empty() ? "ok" : "error " + failure)) return 1;
    }
    return bus.Ok() ? 0 : 1;
}

void OnStreamAdded(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*, GVariant* parameters,
                   gpointer node) {
    g_variant_get(parameters, "(u)", static_cast<guint32*>(node));
}

// The node's first frame as a PNG, through a reader of its own: GStreamer's
// PipeWire source is the whole of a PipeWire consumer that wants no code here.
bool ReadFrame(guint32 node, const std::string& png, std::string* error) {
    const std::string path = "path=" + std::to_string(node), location = "location=" + png;
    const gchar* argv[] = {"timeout",
                           "20",
                           "gst-launch-1.0",
                           "-q",
                           "pipewiresrc",
                           path.c_str(),
                           "num-buffers=1",
                           "!",
                           "videoconvert",
                           "!",
                           "video/x-raw,format=RGB",
                           "!",
                           "pngenc",
                           "compression-level=0",
                           "!",
                           "filesink",
                           location.c_str(),
                           nullptr};
    gchar* said = nullptr;
    gint status = 0;
    GError* spawnError = nullptr;
    if (!g_spawn_sync(nullptr, const_cast<gchar**>(argv), nullptr, G_SPAWN_SEARCH_PATH, nullptr, nullptr, nullptr,
                      &said, &status, &spawnError)) {
        *error = std::string("gst-launch-1.0: ") + spawnError->message;
        g_error_free(spawnError);
        return false;
    }
    const bool read = g_spawn_check_wait_status(status, nullptr);
    if (!read) *error = std::string("gst-launch-1.0 read no frame: ") + (said ? said : "");
    g_free(said);
    return read;
}

int Capture(Bus& bus, const std::string& png) {
    GVariantBuilder options;
    g_variant_builder_init(&options, G_VARIANT_TYPE("a{sv}"));
    const std::string cast = bus.CallForString(kScreenCast, "/org/gnome/Mutter/ScreenCast", kScreenCast,
                                               "CreateSession", g_variant_new("(a{sv})", &options), "(o)");
    const std::string session = std::string(kScreenCast) + ".Session";
    GVariantBuilder streamOptions;
    g_variant_builder_init(&streamOptions, G_VARIANT_TYPE("a{sv}"));
    // The empty connector: the primary monitor, the only one here.
    const std::string stream = bus.CallForString(kScreenCast, cast, session, "RecordMonitor",
                                                 g_variant_new("(sa{sv})", "", &streamOptions), "(o)");
    if (!bus.Ok()) {
        std::fprintf(stderr, "mutter_remote: %s\n", bus.Failure().c_str());
        return 1;
    }
    guint32 node = 0;
    const guint subscription = g_dbus_connection_signal_subscribe(
        bus.Connection(), nullptr, (std::string(kScreenCast) + ".Stream").c_str(), "PipeWireStreamAdded",
        stream.c_str(), nullptr, G_DBUS_SIGNAL_FLAGS_NONE, OnStreamAdded, &node, nullptr);
    GVariant* started = bus.Call(kScreenCast, cast, session, "Start", nullptr, "()");
    if (started) g_variant_unref(started);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (bus.Ok() && node == 0 && std::chrono::steady_clock::now() < deadline) {
        if (!g_main_context_iteration(nullptr, FALSE)) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    g_dbus_connection_signal_unsubscribe(bus.Connection(), subscription);
    std::string error;
    const bool read = bus.Ok() && node != 0 && ReadFrame(node, png, &error);
    if (bus.Ok() && node == 0) error = "mutter gave the screen cast no PipeWire stream in 10 s";
    if (started) {
        GVariant* stopped = bus.Call(kScreenCast, cast, session, "Stop", nullptr, "()");
        if (stopped) g_variant_unref(stopped);
    }
    if (read) return 0;
    std::fprintf(stderr, "mutter_remote: %s\n", bus.Ok() || !error.empty() ? error.c_str() : bus.Failure().c_str());
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string command = argc > 1 ? argv[1] : "";
    if (!(command == "keyboard" && argc == 3) && !(command == "capture" && argc == 3)) {
        std::fprintf(stderr, "usage: mutter_remote keyboard FD | mutter_remote capture PNG\n");
        return 2;
    }
    Bus bus;
    if (!bus.Ok()) {
        std::fprintf(stderr, "mutter_remote: %s\n", bus.Failure().c_str());
        return 1;
    }
    if (command == "capture") return Capture(bus, argv[2]);
    return Keyboard(bus, std::atoi(argv[2]));
}
