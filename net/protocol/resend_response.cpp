/*
 * Turns a topic's history into bytes and back. Encoding passes over the records three times:
 * BodyLength bounds and sums them, CheckEncodable demands each payload, and OnSerialize then
 * writes them relying on both checks. No record count is on the wire, so decoding reads records
 * until the reader is empty and treats a leftover that cannot form a whole record as a
 * DecodeError.
 */
#include "net/protocol/resend_response.h"

#include <fmt/format.h>

#include <limits>

namespace NetEngine::session {

bool ResendResponse::Equals(const TMessage& other) const {
  if (!TMessage::Equals(other)) return false;
  const auto& o = static_cast<const ResendResponse&>(other);
  return topicLen == o.topicLen && topic == o.topic && historyMsg == o.historyMsg;
}

std::int64_t ResendResponse::BodyLength() const {
  const std::size_t t = topic ? topic->size() : 0;
  if (t > kMaxTopicBytes) ThrowTooLong("topic", t, kMaxTopicBytes);
  std::int64_t length = 2 + static_cast<std::int64_t>(t);
  for (const QMessage& record : historyMsg) {
    const std::size_t n = record.message ? record.message->size() : 0;
    if (n > kMaxRecordBytes) ThrowTooLong("history record", n, kMaxRecordBytes);
    // 12 is the 4-byte record length plus the 8-byte sequence: a 3-byte topic and one 5-byte
    // record give 2 + 3 + 17 = 22.
    length += 12 + static_cast<std::int64_t>(n);
    // Stop summing once past any frame; byteLength then refuses the total.
    if (length > std::numeric_limits<std::int32_t>::max()) break;
  }
  return length;
}

void ResendResponse::CheckEncodable() const {
  if (!topic) ThrowAbsent("topic");
  for (const QMessage& record : historyMsg) {
    if (!record.message) ThrowAbsent("history record message");
  }
}

void ResendResponse::OnSerialize(SpanWriter& writer) {
  writer.WriteInt16(static_cast<std::int16_t>(topic->size()));
  writer.WriteBytes(*topic);
  for (const QMessage& record : historyMsg) {
    // The length counts the sequence but not itself, so a 5-byte payload is written as 13.
    // kMaxRecordBytes keeps this sum within int32.
    writer.WriteInt32(static_cast<std::int32_t>(record.message->size() + 8));
    writer.WriteInt64(record.sequence);
    writer.WriteBytes(*record.message);
  }
}

void ResendResponse::OnDeserialize(SpanReader& reader) {
  topicLen = reader.ReadInt16();
  const ByteSpan t = TakeField(reader, topicLen, "topic");
  topic.emplace(t.begin(), t.end());
  // Records are appended below, so those of an earlier decode have to go first when a message is
  // reused.
  historyMsg.clear();
  while (reader.RemainSize() > 0) {
    // One to three stray bytes are reported as a bad record, not as the truncation that ReadInt32
    // would lead to.
    if (reader.RemainSize() < 4) ThrowBadRecord(0, reader.RemainSize(), true);
    const std::int64_t recordLength = reader.ReadInt32();
    // The sequence is part of the count, so 8 is the minimum and yields an empty but present
    // payload. This check also keeps recordLength - 8 from going negative.
    if (recordLength < 8 || static_cast<std::uint64_t>(recordLength) > reader.RemainSize()) {
      ThrowBadRecord(recordLength, reader.RemainSize(), false);
    }
    QMessage& record = historyMsg.emplace_back();
    record.sequence = reader.ReadInt64();
    const ByteSpan body = reader.ReadSpan(recordLength - 8);
    record.message.emplace(body.begin(), body.end());
  }
}

void ResendResponse::ThrowBadRecord(std::int64_t recordLength, std::size_t remain, bool partialLength) const {
  if (partialLength) {
    throw DecodeError(DecodeFault::BadRecord,
                      fmt::format("ResendResponse record length needs 4 bytes but {} remain", remain));
  }
  throw DecodeError(DecodeFault::BadRecord,
                    recordLength < 8
                        ? fmt::format("ResendResponse record length {} is below 8", recordLength)
                        : fmt::format("ResendResponse record length {} runs past the end ({} bytes remain)",
                                      recordLength, remain));
}

}  // namespace NetEngine::session
