#include "net/net_types.h"

#include "net/http/http.h"
#include "net/http/http_requests.h"
#include "net/ping/tarn_ping_behaviour.h"
#include "net/ping/u_ping.h"
#include "platform/engine/reflection/type_builder.h"

namespace LB::Net {

namespace {

template <class T>
engine::Value Optional(const std::optional<T>& v) {
  return v ? engine::Value(*v) : engine::Value();
}

engine::Value Bytes(const std::optional<std::vector<uint8_t>>& v) {
  return v ? engine::Value::Bytes(*v) : engine::Value();
}

using ScriptBytes = std::shared_ptr<engine::ByteArray>;

std::vector<uint8_t> BodyOf(const ScriptBytes& b) { return b ? b->Bytes() : std::vector<uint8_t>(); }

// A script's header table: a string-to-string dictionary, or nil.
std::shared_ptr<HttpRequests::HeaderMap> HeadersOf(const engine::Value& v) {
  if (v.IsNull()) return nullptr;
  if (auto boxed = v.AsHost<engine::Boxed<HttpRequests::HeaderMap>>())
    return std::make_shared<HttpRequests::HeaderMap>(boxed->Get());
  throw engine::ArgumentError("header must be a string dictionary (DictStr)");
}

template <class F>
F Required(F f) {
  if (!f) throw engine::ArgumentNullError("callback");
  return f;
}

}  // namespace

void RegisterNetTypes() {
  using engine::TypeBuilder;
  TypeBuilder<HttpMethod>("LB.Net.HttpMethod").Enum("GET", HttpMethod::GET).Enum("POST", HttpMethod::POST).Done();
  TypeBuilder<Http::HttpMode>("Http.HttpMode").Enum("Get", Http::HttpMode::Get).Enum("Post", Http::HttpMode::Post).Done();

  TypeBuilder<Response>("LB.Net.Response")
      .ReadOnly("statusCode", &Response::statusCode)
      .ReadOnly("contentLength", &Response::contentLength)
      .ReadOnly("charset", [](const Response& r) { return Optional(r.charset()); })
      .ReadOnly("contentType", [](const Response& r) { return Optional(r.contentType()); })
      .ReadOnly("error", [](const Response& r) { return Optional(r.error()); })
      .ReadOnly("content", [](const Response& r) { return Bytes(r.content()); })
      .ReadOnly("contentString", [](Response& r) { return Optional(r.contentString()); })
      .ReadOnly("hasError", &Response::hasError)
      .ReadOnly("isStatusOK", &Response::isStatusOK)
      .Method("GetHeader", [](const Response& r, const std::string& key) { return Optional(r.GetHeader(key)); },
              {"key"})
      .Done();

  TypeBuilder<AsyncResult>("LB.Net.AsyncResult")
      .ReadOnly("hasError", &AsyncResult::hasError)
      .ReadOnly("error", [](const AsyncResult& r) { return Optional(r.error()); })
      .ReadOnly("response", [](const AsyncResult& r) { return r.response(); })
      .Done();

  TypeBuilder<HttpRequests>("LB.Net.HttpRequests")
      .Constructor()
      .Property("method", [](const HttpRequests& r) { return r.method; }, [](HttpRequests& r, HttpMethod m) { r.method = m; })
      .Property("url", [](const HttpRequests& r) { return r.url; }, [](HttpRequests& r, const std::string& u) { r.url = u; })
      .Property("timeout", [](const HttpRequests& r) { return r.timeout; }, [](HttpRequests& r, int32_t t) { r.timeout = t; })
      .Property("contentType", [](const HttpRequests& r) { return Optional(r.contentType()); },
                [](HttpRequests& r, const std::string& t) { r.setContentType(t); })
      .Method("SetHeader", &HttpRequests::SetHeader, {"key", "value"})
      .Method("GetHeader", [](const HttpRequests& r, const std::string& key) { return Optional(r.GetHeader(key)); },
              {"key"})
      .Method("SetJsonBody", &HttpRequests::SetJsonBody, {"json"})
      .Method("SendAsync", [](HttpRequests& r, HttpRequests::Callback cb) { r.SendAsync(Required(std::move(cb))); },
              {"callback"})
      .StaticMethod("GetAsync", [](std::string url, HttpRequests::Callback cb) {
        HttpRequests::GetAsync(std::move(url), Required(std::move(cb)));
      }, {"url", "callback"})
      .StaticMethod("PostAsync", [](std::string url, ScriptBytes body, engine::Value header, HttpRequests::Callback cb) {
        HttpRequests::PostAsync(std::move(url), BodyOf(body), HeadersOf(header), Required(std::move(cb)));
      }, {"url", "body", "header", "callback"})
      .StaticMethod("PostJsonAsync", [](std::string url, std::string json, HttpRequests::Callback cb) {
        HttpRequests::PostJsonAsync(std::move(url), json, Required(std::move(cb)));
      }, {"url", "json", "callback"})
      .Constant("DEFAULT_CONTENT_TYPE", std::string(HttpRequests::kFormContentType))
      .Done();

  TypeBuilder<Http>("Http")
      .Base<engine::Behaviour>()
      .StaticProperty("forceHttps", &Http::forceHttps, &Http::setForceHttps)
      .StaticProperty("disableHttpsCertValidate", &Http::disableHttpsCertValidate, &Http::setDisableHttpsCertValidate)
      .StaticMethod("Create", [] { return Http::Create(); })
      .Method("Timeout", &Http::Timeout, {"timeout"})
      .Method("SetHttpMode", &Http::SetHttpMode, {"mode"})
      .Method("SetURL", &Http::SetURL, {"url"})
      .Method("DontDestroyOnCompleted", &Http::DontDestroyOnCompleted, {"dontDestroy"})
      .Method("SetHeader", &Http::SetHeader, {"key", "value"})
      .Method("SetContentType", &Http::SetContentType, {"contentType"})
      .Method("SetFormData", &Http::SetFormData, {"key", "value"})
      .Method("Send", &Http::Send)
      .Method("Get", &Http::Get, {"url"})
      .Method("Post", [](Http& h, const std::string& url, const std::string& text) { return h.Post(url, text); },
              {"url", "text"})
      .Method("Post",
              [](Http& h, const std::string& url, const std::string& text, const std::string& encoding) {
                return h.Post(url, text, encoding);
              },
              {"url", "text", "encoding"})
      .Method("OnCompleted", &Http::OnCompleted, {"listener"})
      .Method("OffCompleted", &Http::OffCompleted, {"listener"})
      .ReadOnly("isDone", &Http::isDone)
      .ReadOnly("responseCode", &Http::responseCode)
      .ReadOnly("hasError", &Http::hasError)
      .ReadOnly("error", &Http::error)
      .ReadOnly("responseText", &Http::responseText)
      .Done();

  TypeBuilder<UPing::PingOperation>("UPing.PingOperation")
      .Method("Complete", &UPing::PingOperation::Complete, {"success", "rtt"})
      .Method("Cancel", &UPing::PingOperation::Cancel)
      .WriteOnly("callback", [](UPing::PingOperation& op, std::function<void(bool, int32_t)> f) {
        op.callback = std::move(f);
      })
      .Done();
  TypeBuilder<UPing>("UPing")
      .StaticMethod("SendTCP", [](const std::string& host, int32_t port, int32_t timeout) {
        return UPing::SendTCP(host, port, timeout);
      }, {"host", "port", "timeout"})
      .StaticMethod("Send", [](const std::string& ip, int32_t timeout, std::function<void(bool, int64_t)> cb) {
        UPing::Send(ip, timeout, std::move(cb));
      }, {"ip", "timeout", "callback"})
      .Done();
}

void RegisterNetStartupHooks() { TarnPingBehaviour::RegisterStartupHooks(); }

}  // namespace LB::Net
