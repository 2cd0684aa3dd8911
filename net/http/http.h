#pragma once
// A component that runs one HTTP request on the engine's web request and
// announces its completion through an event. Every setter returns the same Http:
//
//   Http::Create()->Get("example.test/status")->OnCompleted(listener);
//
// Completion comes at the earliest one frame after the send, from a routine on the
// component; then the component destroys itself or its object, as its destroy mode
// says. HTTPS always validates the server's certificate.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/engine/base/delegate.h"
#include "platform/engine/base/value.h"
#include "platform/engine/objects/component.h"
#include "platform/engine/web/web_request.h"

class Http : public engine::Behaviour {
 public:
  enum class HttpMode { Get = 0, Post = 1 };
  enum class DestroyMode { DoNot = 0, GameObject = 1, OnlyComponent = 2 };
  using Listener = engine::Delegate<void(Http*)>;
  using HttpEvent = engine::CallbackList<Http*>;

  static constexpr const char* HTTP_SCHEME = "http://";
  static constexpr const char* HTTPS_SCHEME = "https://";
  static constexpr const char* UTF8 = "utf-8";

  // Shared by all components; both restored with every new Engine.
  static bool forceHttps();
  static void setForceHttps(bool on);
  // Kept and readable only: certificates are validated whatever it says.
  static bool disableHttpsCertValidate();
  static void setDisableHttpsCertValidate(bool on);

  // An Http on that object, destroying only itself after completion.
  static Http* Create(engine::SceneObject* object);
  // A new object "Http" with an Http that destroys the object after completion.
  static Http* Create();

  // Whole seconds; a negative value is refused with an argument error (0: no limit).
  Http* Timeout(int seconds);
  Http* SetHttpMode(HttpMode mode);
  Http* SetURL(std::string url);
  Http* DontDestroyOnCompleted(bool dont);
  // On the web request at once; a CR or LF in the name or value is refused with an argument error.
  Http* SetHeader(const std::string& key, const std::string& value);
  Http* SetContentType(const std::string& type);
  Http* SetPostData(std::vector<uint8_t> data);
  // The text in the named encoding; an unknown name fails with an argument error.
  Http* SetPostData(const std::string& text, const std::string& encoding);
  Http* SetPostData(const std::string& text) { return SetPostData(text, "utf8"); }
  Http* SetFormData(const std::string& key, const std::string& value);
  Http* OnCompleted(Listener listener);
  Http* OffCompleted(const Listener& listener);
  Http* Send();
  Http* Get(std::string url);
  Http* Post(std::string url, std::vector<uint8_t> data);
  Http* Post(std::string url, const std::string& text, const std::string& encoding);
  Http* Post(std::string url, const std::string& text) { return Post(std::move(url), text, UTF8); }

  bool isDone() const { return _req && _req->isSent() && _req->isDone(); }
  int64_t responseCode() const { return _req ? _req->responseCode() : 0; }
  // A network failure (no connection, time-out, name not resolved); an error status is not one.
  bool hasError() const { return _req && _req->isDone() && _req->isNetworkError(); }
  std::string error() const { return _req ? _req->error() : std::string(); }
  std::vector<uint8_t> responseData() const;
  std::string responseText() const;

  HttpMode mode() const { return _mode; }
  const std::string& url() const { return _url; }
  int timeout() const { return _timeout; }
  DestroyMode destroyMode() const { return _destroyMode; }
  // The form of SetFormData, made on first use. It is sent by a Post that has no post data.
  engine::WebForm& form();
  const std::shared_ptr<engine::WebRequest>& webRequest();

  // The URL as it is sent: a scheme in front when it has none ("https://" with forceHttps on),
  // "http://" turned into "https://" with forceHttps on. Prefix tests are case-sensitive.
  static std::string FixUrl(const std::string& url);

  void OnDestroy() override;

 private:
  engine::Routine WaitForCompletion(std::shared_ptr<engine::WebRequestOperation> op);
  void TryDestroy();

  HttpMode _mode = HttpMode::Get;
  std::string _url;
  DestroyMode _destroyMode = DestroyMode::DoNot;
  bool _dontDestroyOnCompleted = false;
  std::unique_ptr<HttpEvent> _onCompleted = std::make_unique<HttpEvent>();
  int _timeout = 8;
  std::shared_ptr<engine::WebRequest> _req;
  std::optional<std::string> _contentType;
  std::shared_ptr<engine::WebRequestOperation> _asyncOP;
  std::unique_ptr<engine::WebForm> _form;
  std::optional<std::vector<uint8_t>> _postData;
};

// A chain of handlers applied to an Http.
class HttpPipline {
 public:
  using Handler = engine::Delegate<engine::Value(engine::Value)>;
  void AddHandler(Handler handler) { _handlers.push_back(std::move(handler)); }
  void RemoveHandler(const Handler& handler);
  // The Http passed through each handler in turn; the walk stops right after a handler gives none.
  engine::Value Accept(Http* http) const;

 private:
  std::vector<Handler> _handlers;
};

// A URL with query parameters in the order of adding; values escaped with the engine's URL escaping.
class HttpURL {
 public:
  explicit HttpURL(std::string url) : _url(std::move(url)) {}
  // Adding a key twice fails with an argument error.
  HttpURL& Param(const std::string& key, const engine::Value& value);
  std::string ToString() const;

 private:
  std::string _url;
  std::vector<std::pair<std::string, std::string>> _params;
};
