// The script surface of the game client, the network runner and the transport choice.
//
// Script callbacks arrive as std::function shapes: (), (bool, string),
// (string), (bytes), (bytes, string), (string, bytes), (int32, int32, bytes),
// (float); bytes cross as byte arrays and absent bytes or texts as null.

#include "net/game_client.h"
#include "net/game_client_debugger.h"
#include "net/tarn_thread_runner.h"
#include "platform/engine/reflection/engine_types.h"
#include "platform/engine/reflection/type_builder.h"

namespace {

using ByteArrayPtr = std::shared_ptr<engine::ByteArray>;
using Client = GameClient;
using ClientPtr = std::shared_ptr<GameClient>;
using Text = GameClient::Text;

// Lends the bytes of a script array without copying them, and gives null for a missing array, so
// that no bytes and zero bytes stay different. The pointer is good only while the array lives: the
// lambdas below hold the array in their ByteArrayPtr parameter until the client call returns. Work
// that goes on after that needs its own copy, which is why LogonFlow takes its data by value.
const NetEngine::Bytes* View(const ByteArrayPtr& bytes) { return bytes ? &bytes->Bytes() : nullptr; }

// Copies the bytes into a new array, because a callback's view ends with the call while a script
// may keep what it was given. Null stays null, and a view of zero bytes becomes an array of length
// zero.
ByteArrayPtr ToScript(const NetEngine::Bytes* bytes) {
  return bytes ? std::make_shared<engine::ByteArray>(*bytes) : nullptr;
}

// Tests for null before asking for a string, so a nil opcode or topic reaches the client as an
// absent text.
Text TextOf(const engine::Value& value) {
  if (value.IsNull()) return std::nullopt;
  return value.As<std::string>();
}

// The reverse of TextOf: an absent text becomes a null Value, which scripts see as nil.
engine::Value ScriptText(const Text& text) { return text ? engine::Value(*text) : engine::Value(); }

using BytesFn = std::function<void(ByteArrayPtr)>;
using BytesTextFn = std::function<void(ByteArrayPtr, engine::Value)>;
using BoolTextFn = std::function<void(bool, engine::Value)>;
using TextFn = std::function<void(engine::Value)>;
using TextBytesFn = std::function<void(engine::Value, ByteArrayPtr)>;
using RoomFn = std::function<void(std::int32_t, std::int32_t, ByteArrayPtr)>;
using FloatFn = std::function<void(float)>;
using VoidFn = std::function<void()>;

// Adapts a script's bytes callback to the client's form. Used for Logon, the kick listener and
// both WaitResponseAsync overloads.
GameClient::BytesCallback Wrap(BytesFn f) {
  // An empty function has to stay empty. A lambda around it would look like a real callback to the
  // client, and calling it would throw std::bad_function_call.
  if (!f) return nullptr;
  return [f = std::move(f)](const NetEngine::Bytes* b) { f(ToScript(b)); };
}

}  // namespace

// Looks the description up in the registry instead of holding one here; the entry is the one
// RegisterTypes builds.
const engine::TypeInfo* GameClient::GetTypeInfo() const { return engine::TypeRegistry::Of<GameClient>(); }

void GameClient::RegisterTypes() {
  // The static initialiser runs the whole registration on the first call, and later calls skip it.
  // If a builder throws, the static stays uninitialised and the next call starts again from the
  // top.
  static const bool registered = [] {
    // The engine types come first because the builders below name engine::Behaviour as a base.
    engine::RegisterEngineTypes();
    engine::TypeBuilder<NetEngine::io::ConnectionType>("NetEngine.io.ConnectionType")
        .Assembly("Client")
        .Enum("TCP", NetEngine::io::ConnectionType::TCP)
        .Enum("KCP", NetEngine::io::ConnectionType::KCP)
        .Done();

    // Registered without members: scripts can name the type, and its Start override does the work.
    engine::TypeBuilder<GameClientDebugger>("GameClientDebugger").Assembly("Client").Base<engine::Behaviour>().Done();

    // Run wraps the script's action in a task with id -1, the id that pushes, room messages and
    // kicks also carry, so the id does not tell them apart. The static properties have no setter
    // and can only be read.
    engine::TypeBuilder<TarnThreadRunner>("TarnThreadRunner")
        .Assembly("Client")
        .Base<engine::Behaviour>()
        .Method("RemoveTasks", &TarnThreadRunner::RemoveTasks, {"taskID"})
        .Method("pauseTask", &TarnThreadRunner::pauseTask)
        .Method("resumeTask", &TarnThreadRunner::resumeTask)
        .Method("Run", [](TarnThreadRunner& r, VoidFn action) { r.Run(TarnThreadRunner::TarnTask(-1, std::move(action))); },
                {"task"})
        .StaticProperty("IsTarnThread", [] { return TarnThreadRunner::IsTarnThread(); }, nullptr)
        .StaticProperty("Instance", [] { return TarnThreadRunner::Instance(); }, nullptr)
        .StaticProperty("HasInstance", [] { return TarnThreadRunner::HasInstance(); }, nullptr)
        .Done();

    // Most entries are thin lambdas that convert arguments and forward. Config hands back the same
    // client through shared_from_this, so scripts can chain calls on it; this needs a client that
    // a shared_ptr already owns. The two WaitResponseAsync entries share a name and differ in the
    // timeoutSeconds argument. Reading active gives no value, since the function behind it is
    // [[noreturn]].
    engine::TypeBuilder<GameClient>("GameClient")
        .Assembly("Client")
        .Constructor<>()
        .Constructor<NetEngine::io::ConnectionType>({"type"})
        .Constructor<std::string>({"debugName"})
        .Method("Config", [](Client& c, std::string host, std::int32_t port) { return std::static_pointer_cast<GameClient>(c.Config(host, port).shared_from_this()); },
                {"host", "port"})
        .Method("ShutDown", [](Client& c) { c.ShutDown(); })
        .Method("ShutDownAsync",
                [](Client& c, TextFn f) {
                  // Unlike Wrap, this adapter is never empty, so the client gets a callable even
                  // when the script passed none.
                  c.ShutDownAsync([f = std::move(f)](const Text& e) {
                    // The missing callback is caught here, at completion; calling an empty
                    // std::function would throw into the flow that completes the shutdown.
                    if (f) f(ScriptText(e));
                  });
                },
                {"callback"})
        .Method("Connect",
                [](Client& c, BoolTextFn f) {
                  // Follows the same pattern as ShutDownAsync: the wrapper is made either way and
                  // tests for a missing script function when the outcome arrives.
                  c.Connect([f = std::move(f)](bool ok, const Text& e) {
                    if (f) f(ok, ScriptText(e));
                  });
                },
                {"onCompleted"})
        .Method("BreakConnection", [](Client& c) { c.BreakConnection(); })
        .Method("RegConnectionBroken", [](Client& c, VoidFn f) { c.RegConnectionBroken(std::move(f)); }, {"callback"})
        .Method("RegServerPushListener",
                [](Client& c, TextBytesFn f) {
                  // A nil function takes the listener off again. Wrapping it would leave a
                  // listener that looks set and throws on the first push.
                  if (!f) return c.RegServerPushListener(nullptr);
                  // Each push makes a fresh array for the script, so a listener may keep or change
                  // the data without touching the client's buffer.
                  c.RegServerPushListener([f = std::move(f)](const Text& op, const NetEngine::Bytes* b) { f(ScriptText(op), ToScript(b)); });
                },
                {"callback"})
        .Method("RegRoomMsgListener",
                [](Client& c, RoomFn f) {
                  // Nil clears the room listener in the same way as the push listener.
                  if (!f) return c.RegRoomMsgListener(nullptr);
                  // The two numbers are both int32, so a swap would compile unnoticed: the room
                  // comes first, then the sender.
                  c.RegRoomMsgListener([f = std::move(f)](std::int32_t room, std::int32_t sender, const NetEngine::Bytes* b) {
                    f(room, sender, ToScript(b));
                  });
                },
                {"callback"})
        .Method("RegPongListener", [](Client& c, FloatFn f) { c.RegPongListener(std::move(f)); }, {"callback"})
        .Method("RegKickDownListener", [](Client& c, BytesFn f) { c.RegKickDownListener(Wrap(std::move(f))); },
                {"callback"})
        .Method("DetectConnectionBroken", [](Client& c) { c.DetectConnectionBroken(); })
        .Method("Logon", [](Client& c, ByteArrayPtr data, BytesFn f) { c.Logon(View(data), Wrap(std::move(f))); },
                {"logonData", "callback"})
        .Method("SendRequest", [](Client& c, engine::Value opcode, ByteArrayPtr data) { return c.SendRequest(TextOf(opcode), View(data)); },
                {"opcode", "data"})
        .Method("WaitResponseAsync",
                [](Client& c, std::int32_t index, BytesFn f) { c.WaitResponseAsync(index, Wrap(std::move(f))); },
                {"msgIndex", "callback"})
        .Method("WaitResponseAsync",
                [](Client& c, std::int32_t index, std::int32_t timeout, BytesFn f) {
                  // The timeout is in seconds. The overload without it leaves the choice of
                  // time-out to the client.
                  c.WaitResponseAsync(index, timeout, Wrap(std::move(f)));
                },
                {"msgIndex", "timeoutSeconds", "callback"})
        .Method("WaitResponseAsyncV2",
                [](Client& c, std::int32_t index, std::int32_t timeout, BytesTextFn f) {
                  // V2 also hands over an error text, so a script can tell a failed wait from a
                  // reply without bytes. Bytes and text are converted separately, and either may
                  // arrive as nil.
                  c.WaitResponseAsyncV2(index, timeout, [f = std::move(f)](const NetEngine::Bytes* b, const Text& e) {
                    if (f) f(ToScript(b), ScriptText(e));
                  });
                },
                {"msgIndex", "timeoutSeconds", "callback"})
        .Method("Subscribe", [](Client& c, engine::Value topic) { c.Subscribe(TextOf(topic)); }, {"topic"})
        .Method("Unsubscribe", [](Client& c, engine::Value topic) { c.Unsubscribe(TextOf(topic)); }, {"topic"})
        .Method("Publish", [](Client& c, engine::Value topic, ByteArrayPtr msg) { c.Publish(TextOf(topic), View(msg)); },
                {"topic", "msg"})
        .Method("IsPending", [](const Client& c, std::int32_t index) { return c.IsPending(index); }, {"msgIndex"})
        .Method("Cancel", [](Client& c, std::int32_t index) { return c.Cancel(index); }, {"msgIndex"})
        .Method("SendRoomMsg",
                [](Client& c, std::int32_t room, std::int32_t receiver, bool save, ByteArrayPtr message) {
                  // The message array stays alive through this parameter until the call returns,
                  // so the borrowed view covers the whole of SendRoomMsg.
                  c.SendRoomMsg(room, receiver, save, View(message));
                },
                {"roomID", "receiverID", "save", "message"})
        .Method("Pause", [](Client& c) { c.Pause(); })
        .Method("Resume", [](Client& c) { c.Resume(); })
        .Method("Ping", [](Client& c) { c.Ping(); })
        .StaticMethod("ExitAllConnectedClients", [] { GameClient::ExitAllConnectedClients(); })
        .StaticProperty("active", [] { return GameClient::active(); }, nullptr)
        .StaticProperty("allConnectedClients", [] { return GameClient::allConnectedClients(); }, nullptr)
        .StaticProperty("connectClientsCount", [] { return GameClient::connectClientsCount(); }, nullptr)
        .ReadOnly("latency", [](const Client& c) { return c.latency(); })
        .WriteOnly("keepKcpAlive", [](Client& c, bool v) { c.keepKcpAlive(v); })
        .ReadOnly("debugName", [](const Client& c) { return c.debugName(); })
        .ReadOnly("host", [](const Client& c) { return c.host(); })
        .ReadOnly("port", [](const Client& c) { return c.port(); })
        .Property("simulateLatency", [](const Client& c) { return c.simulateLatency(); },
                  [](Client& c, float v) { c.simulateLatency(v); })
        .ReadOnly("isConnected", [](const Client& c) { return c.isConnected(); })
        .ReadOnly("bytesCountSend", [](const Client& c) { return c.bytesCountSend(); })
        .ReadOnly("bytesCountReceived", [](const Client& c) { return c.bytesCountReceived(); })
        .ReadOnly("totalBufferCount", [](const Client& c) { return c.totalBufferCount(); })
        .ReadOnly("totalBufferCapacityBytes", [](const Client& c) { return c.totalBufferCapacityBytes(); })
        .Done();
    // The value only gives the static something to be initialised with; nothing reads it.
    return true;
  }();
  (void)registered;
}
