/*
 * Gathers the settings of an HTTP request, sends it through the engine and tells listeners when it
 * has ended. Most setters fill fields that Send reads, so their order before Send is free, while
 * headers go straight to the web request, which is made on first use. Send starts a routine that
 * waits for the operation, invokes the listeners and then destroys the component or its object
 * according to the destroy mode. Destruction aborts the request and drops the listeners. Two small
 * helpers at the end pass an Http through a chain of handlers and build a URL with a query.
 */
#include "net/http/http.h"

#include "boot/data/text_encoding.h"
#include "platform/engine/base/errors.h"
#include "platform/engine/diagnostics/log_console.h"
#include "platform/engine/engine.h"
#include "platform/engine/objects/scene_object.h"

namespace {

struct Switches {
  bool force_https = false;
  bool disable_cert_validate = false;
};

// Holds the switches in a function static, made on first use. The reset hook is registered once
// along with it and puts both back to false; it captures nothing, because a static can be named
// directly.
Switches& TheSwitches() {
  static Switches s;
  static const int reset = engine::RegisterReset([] { s = Switches{}; });
  (void)reset;
  return s;
}

// Turns an unknown encoding name into an argument error before any byte is produced.
std::vector<uint8_t> EncodeText(const std::string& text, const std::string& encoding) {
  auto found = boot::text::FindEncoding(encoding);
  if (!found) throw engine::ArgumentError("'" + encoding + "' is not a supported encoding name.", "name");
  return boot::text::Encode(text, *found);
}

}  // namespace

bool Http::forceHttps() { return TheSwitches().force_https; }
void Http::setForceHttps(bool on) { TheSwitches().force_https = on; }
bool Http::disableHttpsCertValidate() { return TheSwitches().disable_cert_validate; }
void Http::setDisableHttpsCertValidate(bool on) { TheSwitches().disable_cert_validate = on; }

Http* Http::Create(engine::SceneObject* object) {
  if (!object) throw engine::ArgumentNullError("gameObject");
  Http* http = object->AddComponent<Http>();
  // The object belongs to the caller, so only the component may go after completion. An Http added
  // without either Create keeps DoNot and stays.
  http->_destroyMode = DestroyMode::OnlyComponent;
  return http;
}

Http* Http::Create() {
  Http* http = engine::SceneObject::Create("Http")->AddComponent<Http>();
  http->_destroyMode = DestroyMode::GameObject;
  return http;
}

Http* Http::Timeout(int seconds) {
  if (seconds < 0) throw engine::ArgumentOutOfRangeError("timeout", "The time-out must not be negative.");
  _timeout = seconds;
  return this;
}

Http* Http::SetHttpMode(HttpMode mode) {
  _mode = mode;
  return this;
}

Http* Http::SetURL(std::string url) {
  _url = std::move(url);
  return this;
}

Http* Http::DontDestroyOnCompleted(bool dont) {
  _dontDestroyOnCompleted = dont;
  return this;
}

// Returns the one request this component uses, making it when it is missing. SetHeader can
// therefore be called before Send and still reach the request that is sent.
const std::shared_ptr<engine::WebRequest>& Http::webRequest() {
  if (!_req) _req = engine::WebRequest::Create();
  return _req;
}

Http* Http::SetHeader(const std::string& key, const std::string& value) {
  webRequest()->SetRequestHeader(key, value);
  return this;
}

Http* Http::SetContentType(const std::string& type) {
  webRequest()->SetRequestHeader("Content-Type", type);
  // Kept as well as set on the request, because Send gives it to the upload handler, where it
  // replaces the form's own type.
  _contentType = type;
  return this;
}

Http* Http::SetPostData(std::vector<uint8_t> data) {
  _postData = std::move(data);
  return this;
}

Http* Http::SetPostData(const std::string& text, const std::string& encoding) {
  _postData = EncodeText(text, encoding);
  return this;
}

engine::WebForm& Http::form() {
  if (!_form) _form = std::make_unique<engine::WebForm>();
  return *_form;
}

Http* Http::SetFormData(const std::string& key, const std::string& value) {
  form().AddField(key, value);
  return this;
}

Http* Http::OnCompleted(Listener listener) {
  // The list is null once OnDestroy has run, so a late call does nothing.
  if (_onCompleted) _onCompleted->Add(std::move(listener));
  return this;
}

Http* Http::OffCompleted(const Listener& listener) {
  if (_onCompleted) _onCompleted->Remove(listener);
  return this;
}

Http* Http::Get(std::string url) {
  _mode = HttpMode::Get;
  _url = std::move(url);
  return Send();
}

Http* Http::Post(std::string url, std::vector<uint8_t> data) {
  _postData = std::move(data);
  _mode = HttpMode::Post;
  _url = std::move(url);
  return Send();
}

Http* Http::Post(std::string url, const std::string& text, const std::string& encoding) {
  // Encoding comes first because it can throw: with an unknown name the mode, URL and old post
  // data stay as they were and nothing is sent.
  SetPostData(text, encoding);
  _mode = HttpMode::Post;
  _url = std::move(url);
  return Send();
}

std::string Http::FixUrl(const std::string& url) {
  const bool force = forceHttps();
  if (url.starts_with(HTTP_SCHEME) || url.starts_with(HTTPS_SCHEME)) {
    if (force && url.starts_with(HTTP_SCHEME)) return HTTPS_SCHEME + url.substr(std::string_view(HTTP_SCHEME).size());
    return url;
  }
  return (force ? HTTPS_SCHEME : HTTP_SCHEME) + url;
}

Http* Http::Send() {
  // One operation at a time: a second Send during a running one logs an error and leaves that
  // request alone.
  if (_asyncOP && !_asyncOP->IsDone()) {
    engine::Debug::LogError("http in progress!");
    return this;
  }
  const std::shared_ptr<engine::WebRequest>& req = webRequest();
  req->SetTimeout(_timeout);
  if (_mode == HttpMode::Post) {
    req->SetMethod("POST");
    std::shared_ptr<engine::UploadRaw> upload;
    // Post data wins over form fields, even when it is set but has no bytes. With neither, the
    // POST goes out with an empty body.
    if (_postData) {
      upload = std::make_shared<engine::UploadRaw>(*_postData);
    } else if (_form && !_form->empty()) {
      upload = std::make_shared<engine::UploadRaw>(_form->data(), engine::WebForm::kContentType);
    } else {
      upload = std::make_shared<engine::UploadRaw>();
    }
    if (_contentType) upload->SetContentType(*_contentType);
    req->SetUploadHandler(std::move(upload));
  } else {
    req->SetMethod("GET");
    // Clears the handler so that a GET after a POST on the same component carries no body.
    req->SetUploadHandler(nullptr);
  }
  // A new buffer for each send keeps an earlier response out of responseData and responseText.
  req->SetDownloadHandler(std::make_shared<engine::DownloadBuffer>());
  req->SetUrl(FixUrl(_url));
  _asyncOP = req->SendWebRequest();
  StartRoutine(WaitForCompletion(_asyncOP));
  return this;
}

// Takes the operation by value, so the waiting routine holds its own reference whatever happens to
// _asyncOP.
engine::Routine Http::WaitForCompletion(std::shared_ptr<engine::WebRequestOperation> op) {
  co_await op;
  if (_onCompleted) _onCompleted->Invoke(this);
  // Runs after the listeners, so they can still read the response, and one of them can call
  // DontDestroyOnCompleted(true) to keep the component.
  TryDestroy();
}

void Http::TryDestroy() {
  if (_dontDestroyOnCompleted) return;
  switch (_destroyMode) {
    case DestroyMode::OnlyComponent: engine::Destroy(this); break;
    case DestroyMode::GameObject: engine::Destroy(GetSceneObject()); break;
    case DestroyMode::DoNot: break;
  }
}

std::vector<uint8_t> Http::responseData() const {
  // Before a request exists, and after OnDestroy, there is no buffer and the result is empty.
  engine::DownloadBuffer* buffer = _req ? _req->downloadBuffer() : nullptr;
  return buffer ? buffer->data() : std::vector<uint8_t>{};
}

std::string Http::responseText() const {
  engine::DownloadBuffer* buffer = _req ? _req->downloadBuffer() : nullptr;
  return buffer ? buffer->text() : std::string();
}

void Http::OnDestroy() {
  // Stops a request still in flight before the reference to it is dropped.
  webRequest()->Abort();
  _req.reset();
  _onCompleted.reset();
}

void HttpPipline::RemoveHandler(const Handler& handler) {
  for (auto it = _handlers.begin(); it != _handlers.end(); ++it) {
    if (*it == handler) {
      _handlers.erase(it);
      // Leaves at once because erase invalidates the iterator. Only the first match goes, so a
      // handler added twice stays in once.
      return;
    }
  }
}

engine::Value HttpPipline::Accept(Http* http) const {
  engine::Value value(http);
  for (const Handler& handler : _handlers) {
    // Each handler gets the previous one's result, not the original Http. With no handlers the
    // Http itself comes back; a null result ends the walk and is returned.
    value = handler(value);
    if (value.IsNull()) break;
  }
  return value;
}

HttpURL& HttpURL::Param(const std::string& key, const engine::Value& value) {
  for (const auto& [k, v] : _params) {
    // Checked before the append, so a refused key leaves the parameters unchanged.
    if (k == key) throw engine::ArgumentError("An item with the same key has already been added.");
  }
  _params.emplace_back(key, value.ToString());
  return *this;
}

std::string HttpURL::ToString() const {
  std::string out = _url.starts_with("http") ? _url : "http://" + _url;
  for (size_t i = 0; i < _params.size(); ++i) {
    // The first pair follows '?' and later ones '&': a=1 and b=2 give "?a=1&b=2".
    out += i == 0 ? '?' : '&';
    out += _params[i].first;
    out += '=';
    out += engine::WebUtility::EscapeURL(_params[i].second);
  }
  return out;
}
