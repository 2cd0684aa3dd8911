/*
 * Pins down the binary message format and the rules of its codec. Golden frames fix the exact
 * bytes, a table with one or more cases for each type checks measured length, written length and
 * round trip, and further tables list the inputs that decoding and encoding must refuse. The cases
 * hold factories, so the same table can feed the round-trip and the disposal tests with fresh
 * messages. Encoding measures with byteLength() before SerializeTo fills a buffer of the caller's;
 * decoding goes through MessageFactory, which picks the class by the first byte.
 */
#include <gtest/gtest.h>

#include <ostream>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "net/protocol/bin_utils.h"
#include "net/protocol/frame.h"
#include "net/protocol/message_factory.h"
#include "net/protocol/messages.h"
#include "net/tests/hex.h"

using namespace NetEngine;
using namespace NetEngine::session;
using nettest::Filled;
using nettest::Hex;
using nettest::Text;

namespace {

// Frames a message as the sender does: length prefix, then the message.
Bytes Frame(TMessage& message) {
  // The block has exactly the size that FrameLength reports, which is the message plus the
  // four-byte prefix: 25 + 4 = 29 for a Ping.
  Bytes block(static_cast<std::size_t>(FrameLength(message)));
  EXPECT_EQ(WriteFrame(message, block), static_cast<std::int64_t>(block.size()));
  return block;
}

// Decodes and narrows to the expected class. If the type byte leads to another class the cast
// gives null, which is recorded as a failure here.
template <class T>
std::shared_ptr<T> Decode(const Bytes& bytes) {
  auto message = std::dynamic_pointer_cast<T>(MessageFactory::fromMemory(bytes));
  EXPECT_NE(message, nullptr);
  return message;
}

// ---- golden frames ----

TEST(GoldenFrame, Request) {
  Request request;
  request.userId = 7;
  request.msgIdx = 3;
  request.opCode("AB");
  request.message = Hex("01 02");
  const Bytes frame = Frame(request);
  // The prefix 0e is 14 and does not count itself: one type byte, four for the user, four for the
  // index, one for the op code length, two for "AB" and two for the message. Numbers are
  // big-endian.
  EXPECT_EQ(frame, Hex("00 00 00 0e 10 00 00 00 07 00 00 00 03 02 41 42 01 02"));

  // The factory expects the message without its length prefix, so the first four bytes are
  // skipped.
  const auto decoded = Decode<Request>(Bytes(frame.begin() + 4, frame.end()));
  EXPECT_TRUE(decoded->Equals(request));
  EXPECT_EQ(decoded->opCode(), "AB");
}

TEST(GoldenFrame, Ping) {
  Ping ping;
  ping.msgIdx = 4;
  ping.sequence = 1;
  ping.timestamp = 258;
  // The body is 0x19 = 25 bytes, the nine-byte header and two 64-bit numbers. The timestamp 258 is
  // 0x0102, which makes the byte order visible.
  EXPECT_EQ(Frame(ping), Hex("00 00 00 19 40 00 00 00 00 00 00 00 04 00 00 00 00 00 00 00 01 "
                             "00 00 00 00 00 00 01 02"));
}

TEST(GoldenFrame, AutomaticResponse) {
  Response response;  // no payload: the answer to a server request
  response.userId = 7;
  response.msgIdx = 5;
  // An absent payload adds nothing on the wire, so the frame announces just the nine header bytes.
  EXPECT_EQ(Frame(response), Hex("00 00 00 09 11 00 00 00 07 00 00 00 05"));
}

// ---- every type: byteLength, bytes written, round trip ----

struct TypeCase {
  const char* name;
  std::int32_t length;  // expected byteLength
  // A factory instead of a message, because tests change what they get: the disposal test compares
  // a disposed message with a newly made one.
  std::function<std::shared_ptr<TMessage>()> make;
};
// Parameterised cases print as their names, not as raw bytes.
void PrintTo(const TypeCase& c, std::ostream* os) { *os << c.name << " (byteLength " << c.length << ")"; }

template <class T>
std::shared_ptr<TMessage> WithPayload(Bytes payload) {
  auto m = std::make_shared<T>();
  // The extreme header values check that both fields survive as signed 32-bit numbers: -1 and the
  // largest positive value.
  m->userId = -1;
  m->msgIdx = std::numeric_limits<std::int32_t>::max();
  m->payload(std::move(payload));
  return m;
}

// Expected lengths are written as sums of the fixed part and the variable fields. The common
// header takes 9 bytes. Request adds an op code length byte (10), Publish a sender, a sequence and
// a two-byte topic length (9 + 4 + 8 + 2 = 23), ResendRequest two 64-bit bounds and a topic length
// (27), and RoomMsg three ids and a length byte (22).
std::vector<TypeCase> TypeCases() {
  return {
      {"LogonRequest", 9 + 3, [] { return WithPayload<LogonRequest>(Hex("01 02 03")); }},
      {"LogonReply", 9, [] { return WithPayload<LogonReply>({}); }},
      {"LogoutRequest", 9 + 4, [] { return WithPayload<LogoutRequest>(Text("kick")); }},
      {"LogoutReply", 9, [] { return WithPayload<LogoutReply>({}); }},
      {"Response", 9 + 1000, [] { return WithPayload<Response>(Filled(1000)); }},
      {"Subscribe", 9 + 5, [] { return WithPayload<Subscribe>(BinUtils::toBytes("topic")); }},
      {"Unsubscribe", 9 + 5, [] { return WithPayload<Unsubscribe>(BinUtils::toBytes("topic")); }},
      {"Request", 10 + 7 + 300,
       [] {
         // The op code has seven characters but eight UTF-8 bytes. The expected length of 10 + 7 +
         // 300 holds because the wire carries one byte per character.
         auto m = std::make_shared<Request>();
         m->msgIdx = 12;
         m->opCode("login.\xC3\xA9");  // "é" is one byte on the wire
         m->message = Filled(300);
         return m;
       }},
      {"RequestWithoutOpCode", 10,
       [] {
         auto m = std::make_shared<Request>();
         // The message is set to an empty array because SerializeTo refuses a Request whose
         // message is absent.
         m->message = Bytes{};
         return m;
       }},
      {"Publish", 23 + 3 + 2,
       [] {
         auto m = std::make_shared<Publish>();
         m->senderID = -5;
         m->sequence = std::numeric_limits<std::int64_t>::min();
         m->topicLength = 3;
         m->topic = Text("a/b");
         m->message = Hex("01 02");
         return m;
       }},
      {"PublishEmpty", 23,
       [] {
         auto m = std::make_shared<Publish>();
         m->topic = Bytes{};
         m->message = Bytes{};
         return m;
       }},
      {"ResendRequest", 27 + 4,
       [] {
         auto m = std::make_shared<ResendRequest>();
         m->from = -1;
         m->to = std::numeric_limits<std::int64_t>::max();
         m->topicLength = 4;
         m->topic = Text("room");
         return m;
       }},
      {"ResendResponse", 11 + 2 + (12 + 3) + (12 + 0) + (12 + 1),
       [] {
         auto m = std::make_shared<ResendResponse>();
         // Encoding does not write topicLen back, so it is set by hand to the two bytes of the
         // topic.
         m->topicLen = 2;
         m->topic = Text("t1");
         // Each record costs 12 bytes, a four-byte length and a 64-bit number, plus its message.
         // The three records take 15, 12 and 13 bytes; with 11 fixed bytes and the topic the total
         // is 53.
         m->historyMsg = {{1, Hex("0a 0b 0c")}, {-2, Bytes{}}, {std::numeric_limits<std::int64_t>::max(), Hex("ff")}};
         return m;
       }},
      {"ResendResponseWithoutRecords", 11,
       [] {
         auto m = std::make_shared<ResendResponse>();
         m->topic = Bytes{};
         return m;
       }},
      {"RoomMsg", 22 + 1 + 3,
       [] {
         auto m = std::make_shared<RoomMsg>();
         m->roomID = 7;
         m->senderID = -9;
         m->receiverID = 9;
         m->opCodeLength = 1;
         m->opCode = Hex("01");
         m->message = Hex("aa bb cc");
         return m;
       }},
      {"RoomMsgLongOpCode", 22 + 200,
       [] {
         auto m = std::make_shared<RoomMsg>();
         m->opCodeLength = 200;
         // A length of 200 does not fit a signed byte, so this case fails if the length byte is
         // read as signed. The fill starts at 0x80 and wraps to 0x00 after 0xff.
         m->opCode = Filled(200, 0x80);
         m->message = Bytes{};
         return m;
       }},
      {"Ping", 25,
       [] {
         auto m = std::make_shared<Ping>();
         m->sequence = 3;
         // Too large for 32 bits, so a timestamp cut to that width would not survive the round
         // trip.
         m->timestamp = 1'700'000'000'123;
         return m;
       }},
      {"Pong", 25,
       [] {
         auto m = std::make_shared<Pong>();
         m->sequence = -3;
         m->timestamp = 42;
         return m;
       }},
  };
}

class EveryType : public ::testing::TestWithParam<TypeCase> {};

TEST_P(EveryType, ByteLengthIsWhatIsWrittenAndTheRoundTripIsEqual) {
  const std::shared_ptr<TMessage> original = GetParam().make();
  const std::int32_t length = original->byteLength();
  EXPECT_EQ(length, GetParam().length);

  // Eight spare bytes follow the message. The first of them must keep its 0xAA, and the larger
  // buffer must not change the returned length.
  Bytes buffer(static_cast<std::size_t>(length) + 8, 0xAA);
  EXPECT_EQ(original->SerializeTo(buffer), length);
  EXPECT_EQ(buffer[static_cast<std::size_t>(length)], 0xAA) << "wrote past byteLength";
  EXPECT_EQ(buffer[0], static_cast<std::uint8_t>(original->msgType));

  // The span ends exactly at the message. Many types take everything up to the end as payload or
  // message, so the spare bytes would otherwise be decoded as content.
  const std::shared_ptr<TMessage> decoded =
      MessageFactory::fromMemory(ByteSpan(buffer.data(), static_cast<std::size_t>(length)));
  // Compares the dynamic classes, so an object of a related class with the same fields would not
  // pass.
  EXPECT_EQ(typeid(*decoded), typeid(*original));
  EXPECT_TRUE(decoded->Equals(*original)) << decoded->ToString();
}

// The case name becomes part of the test name. GoogleTest needs it to be unique within the suite
// and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Messages, EveryType, ::testing::ValuesIn(TypeCases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(MessageFactory, MakesTheClassOfEveryCode) {
  const std::vector<std::pair<std::uint8_t, const char*>> codes = {
      {0x00, "LogonRequest"}, {0x01, "LogonReply"},     {0x02, "LogoutRequest"}, {0x03, "LogoutReply"},
      {0x10, "Request"},      {0x11, "Response"},       {0x20, "Subscribe"},     {0x21, "Publish"},
      {0x22, "Unsubscribe"},  {0x23, "ResendRequest"},  {0x24, "ResendResponse"}, {0x30, "RoomMsg"},
      {0x40, "Ping"},         {0x41, "Pong"}};
  for (const auto& [code, name] : codes) {
    auto message = MessageFactory::Create(static_cast<MessageType>(code));
    ASSERT_NE(message, nullptr) << name;
    EXPECT_STREQ(message->ClassName(), name);
    EXPECT_EQ(static_cast<std::uint8_t>(message->msgType), code);
    EXPECT_STREQ(MessageTypeName(message->msgType), name);
  }
  // Create answers an unknown code with null, whereas fromMemory reports one as a DecodeError of
  // kind UnknownType.
  EXPECT_EQ(MessageFactory::Create(static_cast<MessageType>(0x05)), nullptr);
}

// ---- decode failures ----

struct BadInput {
  const char* name;
  std::string hex;
  // The kind is compared, not the message text, so wording can change without touching this table.
  DecodeFault fault;
};
void PrintTo(const BadInput& c, std::ostream* os) {
  *os << c.name << " [" << c.hex << "] -> " << DecodeFaultName(c.fault);
}

// A message of the type with user 7, index 3 and the body.
std::string H(const char* type, const std::string& body) { return std::string(type) + "00000007 00000003" + body; }

class DecodeFailure : public ::testing::TestWithParam<BadInput> {};

TEST_P(DecodeFailure, IsADecodeErrorOfItsKind) {
  // An empty hex string gives an empty array, which is how the "Empty" case reaches the decoder.
  const Bytes bytes = Hex(GetParam().hex);
  try {
    MessageFactory::fromMemory(bytes);
    FAIL() << "decoded";
  } catch (const DecodeError& e) {
    EXPECT_EQ(e.Fault(), GetParam().fault) << DecodeFaultName(e.Fault()) << ": " << e.what();
  }
}

// Truncated means that a fixed field is cut off. BadLength means that a length field is negative
// or larger than what remains: a topic length of ffff is -1, and 0064 announces 100 bytes where
// three follow. An unknown type byte is reported even when the rest of the header is missing, so
// "ff" alone is UnknownType while "10" alone is Truncated.
std::vector<BadInput> BadInputs() {
  using F = DecodeFault;
  // Anything wrong among the history records is BadRecord, including a cut length field. A
  // record's length counts its 64-bit number and its message, so it must be at least 8: 00000007
  // is too small, and 0000000c promises four message bytes where two remain. Bytes left after the
  // last record are refused too.
  return {
      {"Empty", "", F::Truncated},
      {"HeaderCut", "10 00000007 000000", F::Truncated},
      {"TypeByteOnly", "10", F::Truncated},
      {"RequestWithoutOpCodeLength", H("10", ""), F::Truncated},
      {"RequestOpCodePastEnd", H("10", "05 41 42"), F::BadLength},
      {"RequestLongOpCodePastEnd", H("10", "c8" + std::string(2 * 199, '7')), F::BadLength},
      {"PingShort", H("40", "0000000000000001 00000000000001"), F::Truncated},
      {"PongWithoutBody", H("41", ""), F::Truncated},
      {"PublishCutInSequence", H("21", "00000001 00000000000000"), F::Truncated},
      {"PublishCutInTopicLength", H("21", "00000001 0000000000000000 00"), F::Truncated},
      {"PublishNegativeTopicLength", H("21", "00000001 0000000000000000 ffff 41"), F::BadLength},
      {"PublishTopicPastEnd", H("21", "00000001 0000000000000000 0064 414243"), F::BadLength},
      {"ResendRequestNegativeTopicLength", H("23", "0000000000000000 0000000000000000 8000"), F::BadLength},
      {"ResendRequestTopicPastEnd", H("23", "0000000000000000 0000000000000000 0002 41"), F::BadLength},
      {"ResendResponseNegativeTopicLength", H("24", "ff00"), F::BadLength},
      {"RecordLengthBelowEight", H("24", "0000 00000007 0000000000000000"), F::BadRecord},
      {"RecordLengthNegative", H("24", "0000 80000000 0000000000000000"), F::BadRecord},
      {"RecordPastEnd", H("24", "0000 0000000c 0000000000000001 0102"), F::BadRecord},
      {"HugeRecordLength", H("24", "0000 7fffffff 0000000000000001"), F::BadRecord},
      {"PartialRecordLength", H("24", "0000 000000"), F::BadRecord},
      {"TrailingByteAfterRecord", H("24", "0001 41 00000009 0000000000000001 ff 00"), F::BadRecord},
      {"RoomMsgWithoutReceiver", H("30", "00000001 00000002"), F::Truncated},
      {"RoomMsgWithoutOpCodeLength", H("30", "00000001 00000002 00000003"), F::Truncated},
      {"RoomMsgOpCodePastEnd", H("30", "00000001 00000002 00000003 02 41"), F::BadLength},
      {"UnknownType", H("05", ""), F::UnknownType},
      {"UnknownTypeAlone", "ff", F::UnknownType},
  };
}

INSTANTIATE_TEST_SUITE_P(Messages, DecodeFailure, ::testing::ValuesIn(BadInputs()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(FrameLength, RefusesNegativeAndOversizedLengths) {
  EXPECT_EQ(ReadFrameLength(Hex("00000000")), 0);  // the decode of the empty message fails later
  // Four bytes are read and the rest is ignored, so the buffer may already contain the start of
  // the message.
  EXPECT_EQ(ReadFrameLength(Hex("0000000e 99")), 14);
  // The default limit is inclusive: 0x01000000 is accepted, while 0x01000001 in the loop below is
  // refused.
  EXPECT_EQ(ReadFrameLength(Hex("01000000")), kDefaultMaxMessageLength);
  EXPECT_EQ(ReadFrameLength(Hex("7fffffff"), std::numeric_limits<std::int32_t>::max()),
            std::numeric_limits<std::int32_t>::max());
  // The length is a signed number, so ffffffff is -1 and 80000000 is the lowest 32-bit value; both
  // are refused as negative.
  for (const char* hex : {"ffffffff", "80000000", "01000001"}) {
    try {
      ReadFrameLength(Hex(hex));
      ADD_FAILURE() << hex;
    } catch (const DecodeError& e) {
      EXPECT_EQ(e.Fault(), DecodeFault::BadLength) << hex;
    }
  }
  // Three bytes are too few for a length. The next line has all four, but 0x65 is 101 and exceeds
  // the limit of 100.
  EXPECT_THROW(ReadFrameLength(Hex("00000e"), 100), DecodeError);
  EXPECT_THROW(ReadFrameLength(Hex("00000065"), 100), DecodeError);
}

// ---- decoding details ----

TEST(RequestCodec, EmptyOpCodeEncodesAsZeroAndDecodesAbsent) {
  Request request;
  request.opCode("");
  request.message = Hex("09");
  Bytes buffer(static_cast<std::size_t>(request.byteLength()));
  request.SerializeTo(buffer);
  // An empty op code is written as a zero length byte, just like an absent one. The wire cannot
  // tell them apart, and decoding settles on absent.
  EXPECT_EQ(buffer, Hex("10 00000000 00000000 00 09"));
  EXPECT_FALSE(Decode<Request>(buffer)->opCode().has_value());
}

TEST(RequestCodec, OpCodeLengthByteIsUnsigned) {
  // The length byte c8 is 200; read as a signed byte it would be -56.
  Bytes bytes = Hex(H("10", "c8"));
  const Bytes opCode = Filled(200, 0x20);  // 0x20..0xe7: ASCII and Latin-1 characters
  bytes.insert(bytes.end(), opCode.begin(), opCode.end());
  bytes.push_back(0x55);
  const auto request = Decode<Request>(bytes);
  ASSERT_TRUE(request->opCode().has_value());
  // opCode() returns text in which characters above 0x7f take two UTF-8 bytes, so it is converted
  // back before it is compared with the wire bytes.
  EXPECT_EQ(BinUtils::toBytes(*request->opCode()), opCode);
  EXPECT_EQ(request->message, Hex("55"));
}

TEST(RequestCodec, CharactersAboveLatin1BecomeQuestionMarks) {
  Request request;
  // The literal is split because a hex escape takes every hex digit that follows and would swallow
  // the 1.
  request.opCode("\xE2\x82\xAC" "1");  // "€1"
  request.message = Bytes{};
  // Length is counted in characters after conversion: the euro sign's three UTF-8 bytes become a
  // single 3f, so the sum is 10 + 2.
  EXPECT_EQ(request.byteLength(), 12);
  Bytes buffer(12);
  request.SerializeTo(buffer);
  EXPECT_EQ(buffer, Hex("10 00000000 00000000 02 3f 31"));
}

TEST(RoomMsgCodec, OpCodeLengthByteIsUnsignedAndTheFieldIsNotConsulted) {
  Bytes bytes = Hex(H("30", "00000001 00000002 00000003 c8"));
  const Bytes opCode = Filled(200);
  bytes.insert(bytes.end(), opCode.begin(), opCode.end());
  const auto room = Decode<RoomMsg>(bytes);
  // Decoding fills in opCodeLength from the wire, although encoding does not read it.
  EXPECT_EQ(room->opCodeLength, 200);
  EXPECT_EQ(room->opCode, opCode);
  EXPECT_EQ(room->message, Bytes{});

  RoomMsg out;
  out.opCode = Hex("01");
  out.opCodeLength = 77;
  out.message = Bytes{};
  Bytes buffer(static_cast<std::size_t>(out.byteLength()));
  out.SerializeTo(buffer);
  // Offset 21 is the op code length byte: nine header bytes and three four-byte ids precede it.
  EXPECT_EQ(buffer[21], 0x01);  // the array's length, not opCodeLength
  EXPECT_EQ(out.opCodeLength, 77);
  // A zero length byte decodes to an absent op code, and the byte after it belongs to the message.
  // SerializeTo refuses a RoomMsg in that state, so an op code has to be set before it can be sent
  // on.
  EXPECT_FALSE(Decode<RoomMsg>(Hex(H("30", "00000001 00000002 00000003 00 ab")))->opCode.has_value());
}

TEST(TopicCodec, LengthFieldsFollowTheTopicArray) {
  const auto decoded = Decode<Publish>(Hex(H("21", "00000001 0000000000000002 0000 ab")));
  // Unlike an op code, a topic of length zero decodes as present and empty.
  EXPECT_EQ(decoded->topic, Bytes{});
  EXPECT_EQ(decoded->message, Hex("ab"));

  Publish publish;
  publish.topicLength = 99;
  publish.topic = Text("abc");
  publish.message = Bytes{};
  Bytes buffer(static_cast<std::size_t>(publish.byteLength()));
  publish.SerializeTo(buffer);
  EXPECT_EQ(publish.topicLength, 3);  // overwritten by the encode
  // The topic length sits behind the header, the sender and the sequence: 9 + 4 + 8 = 21.
  EXPECT_EQ(Bytes(buffer.begin() + 21, buffer.begin() + 23), Hex("0003"));

  ResendRequest resend;
  resend.topicLength = -4;
  resend.topic = Text("ab");
  Bytes resendBuffer(static_cast<std::size_t>(resend.byteLength()));
  resend.SerializeTo(resendBuffer);
  // The stale -4 does no harm, because encoding replaces it with the size of the array.
  EXPECT_EQ(resend.topicLength, 2);

  ResendResponse history;
  history.topicLen = 99;
  history.topic = Text("ab");
  Bytes historyBuffer(static_cast<std::size_t>(history.byteLength()));
  history.SerializeTo(historyBuffer);
  // The length on the wire is 0002, taken from the array. With no records the message ends right
  // after the topic.
  EXPECT_EQ(historyBuffer, Hex("24 00000000 00000000 0002 6162"));
  EXPECT_EQ(history.topicLen, 99);  // left alone
}

TEST(MessageFactory, UnsubscribeTakesTheRestAsPayload) {
  const auto message = Decode<Unsubscribe>(Hex(H("22", "6e 65 77 73")));
  EXPECT_EQ(message->payload(), Text("news"));
  EXPECT_EQ(message->userId, 7);
  EXPECT_EQ(message->msgIdx, 3);
  EXPECT_EQ(Decode<LogonReply>(Hex(H("01", "")))->payload(), Bytes{});  // present, empty
}

TEST(MessageFactory, TrailingBytesOfFixedBodiesAreIgnored) {
  // Pong has a fixed body of two 64-bit numbers, so the extra ffff is skipped. This differs from
  // ResendResponse, where leftover bytes are an error.
  const auto pong = Decode<Pong>(Hex(H("41", "0000000000000001 0000000000000002 ffff")));
  EXPECT_EQ(pong->sequence, 1);
  EXPECT_EQ(pong->timestamp, 2);
}

TEST(TMessage, ToStringNamesTheTypeAndTheHeader) {
  Request request;
  request.userId = 7;
  request.msgIdx = 3;
  EXPECT_EQ(request.ToString(), "Type:Request, userId:7, index:3");
  Pong pong;
  // A type outside the known codes has no name, so the number is printed in decimal: 0x77 is 119.
  pong.msgType = static_cast<MessageType>(0x77);
  pong.userId = -1;
  EXPECT_EQ(pong.ToString(), "Type:119, userId:-1, index:0");
}

TEST(TMessage, EqualsNeedsTheSameClass) {
  Ping ping;
  Pong pong;
  EXPECT_FALSE(ping.Equals(pong));
  // Both classes hold just a header and a payload, and equal contents are still not enough when
  // the classes differ.
  EXPECT_FALSE(Response().Equals(LogonReply()));
  EXPECT_TRUE(Response().Equals(Response()));
  Response other;
  other.payload(Bytes{});
  EXPECT_FALSE(Response().Equals(other));  // absent and empty payloads differ
}

// ---- disposal ----

TEST(Disposal, BlocksEncodingPrintingAndASecondDispose) {
  for (const TypeCase& c : TypeCases()) {
    const std::shared_ptr<TMessage> message = c.make();
    message->Dispose();
    EXPECT_TRUE(message->isDisposed());
    // Larger than the longest message of the table, 9 + 1000 bytes, so lack of room cannot be the
    // reason for a refusal.
    Bytes buffer(1024, 0xAA);
    // Dispose is in this list as well: a second call is an error, so exactly one owner should
    // dispose a message.
    const std::vector<std::function<void()>> uses = {
        [&] { (void)message->byteLength(); }, [&] { message->SerializeTo(buffer); },
        [&] { (void)message->ToString(); },   [&] { message->Dispose(); },
        [&] { (void)FrameLength(*message); }};
    for (const auto& use : uses) {
      try {
        use();
        ADD_FAILURE() << c.name << ": no error";
      } catch (const ObjectDisposedError& e) {
        EXPECT_EQ(e.ObjectName(), message->ClassName());
        EXPECT_EQ(std::string(e.what()),
                  std::string("Cannot access a disposed object.\nObject name: '") + message->ClassName() + "'.");
      }
    }
    // The refusal comes before the first byte is written, so the whole buffer must still hold its
    // fill.
    EXPECT_EQ(buffer, Bytes(1024, 0xAA)) << c.name;
    EXPECT_TRUE(message->Equals(*c.make())) << c.name;  // fields stay readable
  }
}

TEST(Disposal, QueuedWorkReadsTheMessageAfterDisposalAndAfterTheBlockIsGone) {
  std::vector<std::function<void()>> queue;
  Bytes seen;
  {
    // The receive block: decoded, dispatched, then disposed and returned.
    auto block = std::make_unique<Bytes>(Hex(H("10", "02 4f 4b 0a 0b 0c")));
    std::shared_ptr<TMessage> message = MessageFactory::fromMemory(*block);
    // Capturing the pointer by value keeps the message alive after the receiving scope ends, since
    // disposal does not free it.
    queue.push_back([message, &seen] {
      const auto& request = static_cast<const Request&>(*message);
      EXPECT_EQ(request.opCode(), "OK");
      seen = *request.message;
    });
    message->Dispose();
    // The block is overwritten and then freed, so the queued task can succeed only if decoding
    // copied the fields instead of pointing into the block.
    std::fill(block->begin(), block->end(), 0xEE);
    block.reset();
  }
  for (auto& task : queue) task();
  EXPECT_EQ(seen, Hex("0a 0b 0c"));
}

TEST(Disposal, ADisposedMessageCanStillBeDecodedInto) {
  Ping ping;
  ping.Dispose();
  // Decoding takes the complete message including its type byte. It is not blocked by disposal and
  // does not lift it either, as the last check shows.
  ping.DeserializeFrom(Hex(H("40", "0000000000000009 0000000000000008")));
  EXPECT_EQ(ping.sequence, 9);
  EXPECT_TRUE(ping.isDisposed());
}

// ---- encode refusals ----

struct Refusal {
  const char* name;
  bool byteLengthFails;  // false: only SerializeTo refuses (a required field is absent)
  std::function<std::shared_ptr<TMessage>()> make;
};
void PrintTo(const Refusal& c, std::ostream* os) {
  *os << c.name << (c.byteLengthFails ? " (byteLength refuses)" : " (SerializeTo refuses)");
}

// Both fields are optional, so a case can tell an absent field from an empty one. For the message,
// the first is refused and the second is valid.
std::shared_ptr<TMessage> RequestWith(std::optional<std::string> opCode, std::optional<Bytes> message) {
  auto m = std::make_shared<Request>();
  m->opCode(std::move(opCode));
  m->message = std::move(message);
  return m;
}

template <class T>
std::shared_ptr<TMessage> WithTopic(std::optional<Bytes> topic) {
  auto m = std::make_shared<T>();
  m->topic = std::move(topic);
  // Publish needs a message too. Supplying an empty one ensures that a refusal is due to the topic
  // under test.
  if constexpr (std::is_same_v<T, Publish>) m->message = Bytes{};
  return m;
}

std::shared_ptr<TMessage> RoomWith(std::optional<Bytes> opCode, std::optional<Bytes> message) {
  auto m = std::make_shared<RoomMsg>();
  m->opCode = std::move(opCode);
  m->message = std::move(message);
  return m;
}

std::string Repeat(std::string_view s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

class EncodeRefusal : public ::testing::TestWithParam<Refusal> {};

TEST_P(EncodeRefusal, ThrowsAndWritesNothing) {
  const std::shared_ptr<TMessage> message = GetParam().make();
  // Fields that are too long already fail while measuring. An absent required field does not, so a
  // length obtained from byteLength() is no proof that the message can be encoded.
  if (GetParam().byteLengthFails) {
    EXPECT_THROW((void)message->byteLength(), EncodeError);
  } else {
    EXPECT_NO_THROW((void)message->byteLength());
  }
  // Leaves room for the longest case, a topic of 32768 bytes with its fixed part, so the error
  // must be EncodeError and not a short destination.
  Bytes buffer(40000, 0xAA);
  EXPECT_THROW(message->SerializeTo(buffer), EncodeError);
  EXPECT_EQ(buffer, Bytes(40000, 0xAA));
}

// The limits follow from the width of the length fields: one unsigned byte allows op codes up to
// 255, and a signed 16-bit number allows topics up to 32767. Each oversized case is one step
// beyond. Op codes are counted after conversion, so 256 accented characters fail as 256, not as
// their 512 UTF-8 bytes.
INSTANTIATE_TEST_SUITE_P(
    Messages, EncodeRefusal,
    ::testing::Values(
        Refusal{"RequestOpCode256", true, [] { return RequestWith(std::string(256, 'x'), Bytes{}); }},
        Refusal{"RequestOpCode256Latin1", true, [] { return RequestWith(Repeat("\xC3\xA9", 256), Bytes{}); }},
        Refusal{"RoomOpCode256", true, [] { return RoomWith(Bytes(256), Bytes{}); }},
        Refusal{"PublishTopic32768", true, [] { return WithTopic<Publish>(Bytes(32768)); }},
        Refusal{"ResendRequestTopic32768", true, [] { return WithTopic<ResendRequest>(Bytes(32768)); }},
        Refusal{"ResendResponseTopic32768", true, [] { return WithTopic<ResendResponse>(Bytes(32768)); }},
        Refusal{"RequestWithoutMessage", false, [] { return RequestWith("op", std::nullopt); }},
        Refusal{"PublishWithoutTopic", false, [] { return WithTopic<Publish>(std::nullopt); }},
        Refusal{"PublishWithoutMessage", false,
                [] {
                  // The topic is set and the message left absent, so the missing message is the
                  // one cause of the refusal.
                  auto m = std::make_shared<Publish>();
                  m->topic = Bytes{};
                  return m;
                }},
        Refusal{"ResendRequestWithoutTopic", false, [] { return WithTopic<ResendRequest>(std::nullopt); }},
        Refusal{"ResendResponseWithoutTopic", false, [] { return WithTopic<ResendResponse>(std::nullopt); }},
        Refusal{"ResendResponseRecordWithoutMessage", false,
                [] {
                  auto m = std::make_shared<ResendResponse>();
                  m->topic = Bytes{};
                  // The requirement extends to each history record: an empty message is valid
                  // there, an absent one is not.
                  m->historyMsg.push_back({1, std::nullopt});
                  return m;
                }},
        Refusal{"RoomWithoutOpCode", false, [] { return RoomWith(std::nullopt, Bytes{}); }},
        Refusal{"RoomWithoutMessage", false, [] { return RoomWith(Hex("01"), std::nullopt); }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(EncodeLimits, TheLongestFieldsStillEncode) {
  EXPECT_EQ(RequestWith(std::string(255, 'x'), Bytes{})->byteLength(), 10 + 255);
  EXPECT_EQ(RequestWith(Repeat("\xC3\xA9", 255), Bytes{})->byteLength(), 10 + 255);  // 510 UTF-8 bytes
  EXPECT_EQ(RoomWith(Bytes(255), Bytes{})->byteLength(), 22 + 255);
  // The largest topic length, 0x7fff, gives a message of 23 + 32767 = 32790 bytes and must come
  // back as a positive number.
  const auto publish = WithTopic<Publish>(Bytes(32767, 0x41));
  Bytes buffer(static_cast<std::size_t>(publish->byteLength()));
  publish->SerializeTo(buffer);
  EXPECT_EQ(Decode<Publish>(buffer)->topicLength, 32767);
  // Without an op code a room message measures 22 bytes, but cannot be encoded.
  EXPECT_EQ(RoomWith(std::nullopt, Bytes{})->byteLength(), 22);
}

TEST(EncodeLimits, ShortDestinationIsOutOfRangeAndUntouched) {
  Ping ping;
  // One byte less than the 25 a Ping needs. The size is checked before writing, so not even the
  // header is left behind.
  Bytes buffer(24, 0xAA);
  EXPECT_THROW(ping.SerializeTo(buffer), SpanOutOfRange);
  EXPECT_EQ(buffer, Bytes(24, 0xAA));
  // One byte short of the 29-byte frame. The prefix alone would fit, but it must not be written
  // either, or the buffer would announce a message that never follows.
  Bytes frame(28, 0xAA);
  EXPECT_THROW(WriteFrame(ping, frame), SpanOutOfRange);
  EXPECT_EQ(frame, Bytes(28, 0xAA));
}

}  // namespace
