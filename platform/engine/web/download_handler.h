#pragma once
// Where a web request puts the body it downloads, and what it uploads.
//
// A DownloadHandler receives the response body piece by piece on the main thread,
// inside the frame's asynchronous-operations phase, as the transfer reads it.
// Returning false from a call stops the transfer: the request then fails with the
// handler's RefusalText() as its error (a data-processing error, not a network one).
// DownloadBuffer keeps the body in memory, growing as bytes arrive, up to a cap.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class DownloadHandler {
 public:
  virtual ~DownloadHandler() = default;

  // A response's head has arrived (also one that is redirected away from). `announced` is its
  // Content-Length, or -1 when it announces none. Only a hint: the body may be shorter or longer.
  virtual bool ReceiveContentLength(int64_t /*announced*/) { return true; }
  // The next bytes of the final response's body.
  virtual bool ReceiveData(std::span<const uint8_t> bytes) = 0;
  // The body ended normally.
  virtual void CompleteContent() {}
  // Called before a request is sent again: forget the previous body.
  virtual void Reset() {}
  // Why the handler refused, for the request's error text.
  virtual std::string RefusalText() const { return "The download handler refused the data"; }
};

// The body in a growing memory buffer, never sized from the announced length.
// A body past the cap fails the request with "Response body exceeds the download limit of N bytes".
class DownloadBuffer : public DownloadHandler {
 public:
  // The cap of buffers made without one (64 MiB unless changed; restored with every new Engine).
  static size_t DefaultCap();
  static void SetDefaultCap(size_t bytes);

  DownloadBuffer() : DownloadBuffer(DefaultCap()) {}
  explicit DownloadBuffer(size_t cap) : cap_(cap) {}

  size_t Cap() const { return cap_; }
  const std::vector<uint8_t>& data() const { return data_; }
  // The body as UTF-8 text (a leading byte-order mark dropped).
  std::string text() const;
  // Moves the body out (the buffer is then empty).
  std::vector<uint8_t> TakeData() { return std::move(data_); }

  bool ReceiveContentLength(int64_t announced) override;
  bool ReceiveData(std::span<const uint8_t> bytes) override;
  void Reset() override { data_.clear(); }
  std::string RefusalText() const override;

 private:
  size_t cap_;
  std::vector<uint8_t> data_;
};

// A fixed body to upload, with its content type ("application/octet-stream" by default;
// an empty type sends no Content-Type header). A request header "Content-Type" wins over it.
class UploadRaw {
 public:
  UploadRaw() = default;
  explicit UploadRaw(std::vector<uint8_t> data, std::string content_type = "application/octet-stream")
      : data_(std::move(data)), content_type_(std::move(content_type)) {}
  UploadRaw(std::string_view data, std::string content_type)
      : data_(data.begin(), data.end()), content_type_(std::move(content_type)) {}

  const std::vector<uint8_t>& data() const { return data_; }
  const std::string& contentType() const { return content_type_; }
  void SetContentType(std::string type) { content_type_ = std::move(type); }

 private:
  std::vector<uint8_t> data_;
  std::string content_type_ = "application/octet-stream";
};

}  // namespace engine
