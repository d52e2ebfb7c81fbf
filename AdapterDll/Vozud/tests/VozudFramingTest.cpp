// Frames, raw DEFLATE, the printed message and its log form.
#include "VozudClient.h"
#include "VozudDeflate.h"
#include "VozudFrameCutter.h"
#include "VozudMask.h"

#include <QV/Testing/VozudServer.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstring>

using namespace QV::Base::Adapter;
using QV::Testing::VozudServer;

namespace {
std::string word(int32_t n)
{
    std::string w(4, '\0');
    std::memcpy(&w[0], &n, 4);
    return w;
}

std::vector<std::string> cut(VozudFrameCutter& cutter, const std::string& bytes)
{
    std::vector<std::string> out;
    cutter.append(bytes.data(), bytes.size());
    const char* body = nullptr;
    int32_t n = 0;
    while (cutter.next(body, n) == VozudFrameCutter::Next::Frame) out.emplace_back(body, static_cast<std::size_t>(n));
    cutter.compact();
    return out;
}
} // namespace

TEST(VozudFrameCutter, DeliversEveryFrameOnceWhereverTheStreamIsSplit)
{
    const std::vector<std::string> bodies{"a", std::string(300, 'x'), "xyz", std::string(70000, 'q')};
    std::string stream;
    for (const auto& b : bodies) stream += VozudServer::frame(b);
    // Two arrivals split at every point of the first frames, and one byte at a time.
    for (std::size_t split : {std::size_t(0), std::size_t(1), std::size_t(3), std::size_t(4), std::size_t(5),
                              std::size_t(6), std::size_t(8), std::size_t(100), std::size_t(309), std::size_t(310),
                              std::size_t(313), stream.size() - 1, stream.size()}) {
        VozudFrameCutter cutter;
        std::vector<std::string> got = cut(cutter, stream.substr(0, split));
        const auto rest = cut(cutter, stream.substr(split));
        got.insert(got.end(), rest.begin(), rest.end());
        EXPECT_EQ(bodies, got) << split;
        EXPECT_EQ(0u, cutter.buffered());
    }
    VozudFrameCutter cutter;
    std::vector<std::string> got;
    for (char c : stream) {
        const auto part = cut(cutter, std::string(1, c));
        got.insert(got.end(), part.begin(), part.end());
    }
    EXPECT_EQ(bodies, got);
}

TEST(VozudFrameCutter, LengthsNoFrameHasLeaveItBad)
{
    for (int32_t bad : {0, -1, INT_MIN, VozudFrameCutter::kMaxBody + 1, INT_MAX}) {
        VozudFrameCutter cutter;
        cutter.append(VozudServer::frame("ok").data(), 6);
        const std::string w = word(bad) + "rest";
        cutter.append(w.data(), w.size());
        const char* body = nullptr;
        int32_t n = 0;
        EXPECT_EQ(VozudFrameCutter::Next::Frame, cutter.next(body, n));
        EXPECT_EQ(VozudFrameCutter::Next::Bad, cutter.next(body, n)) << bad;
        EXPECT_EQ(bad, cutter.badLength());
        EXPECT_EQ(VozudFrameCutter::Next::Bad, cutter.next(body, n)); // stays bad until cleared
        cutter.clear();
        EXPECT_EQ(VozudFrameCutter::Next::NeedMore, cutter.next(body, n));
    }
    // The largest body allowed only waits for its bytes.
    VozudFrameCutter cutter;
    const std::string w = word(VozudFrameCutter::kMaxBody);
    cutter.append(w.data(), 4);
    const char* body = nullptr;
    int32_t n = 0;
    EXPECT_EQ(VozudFrameCutter::Next::NeedMore, cutter.next(body, n));
}

TEST(VozudDeflate, RawStreamsBothWaysAndEveryBrokenBodyIsTold)
{
    VozudDeflate d;
    const std::string text = "<message type=\"portfolio\" msgnum=\"7\">\n    <client_acc_code>C1001</client_acc_code>\n</message>\n";
    std::string packed, back;
    ASSERT_TRUE(d.deflate(text.data(), text.size(), packed));
    EXPECT_NE(0x78, static_cast<unsigned char>(packed[0])); // no zlib header
    EXPECT_EQ(VozudServer::deflate(text).size(), packed.size());
    EXPECT_EQ(VozudDeflate::Inflated::Ok, d.inflate(packed.data(), packed.size(), back));
    EXPECT_EQ(text, back);
    // A body of another raw encoder, and a large one (grows past its first guess).
    const std::string big(3 << 20, 'z');
    const std::string other = VozudServer::deflate(big);
    EXPECT_EQ(VozudDeflate::Inflated::Ok, d.inflate(other.data(), other.size(), back));
    EXPECT_EQ(big, back);

    EXPECT_EQ(VozudDeflate::Inflated::Cut, d.inflate(packed.data(), packed.size() / 2, back));
    EXPECT_LT(back.size(), text.size());
    EXPECT_EQ(VozudDeflate::Inflated::Failed, d.inflate("\xff\xff\xff\xff", 4, back));
    EXPECT_EQ(VozudDeflate::Inflated::Cut, d.inflate("", 0, back));
    const std::string bomb = VozudServer::deflate(std::string(VozudDeflate::kMaxText + 1, ' '));
    EXPECT_EQ(VozudDeflate::Inflated::TooLarge, d.inflate(bomb.data(), bomb.size(), back));
    EXPECT_EQ(VozudDeflate::kMaxText, back.size());
    const std::string exact = VozudServer::deflate(std::string(1000, ' '));
    EXPECT_EQ(VozudDeflate::Inflated::Ok, d.inflate(exact.data(), exact.size(), back, 1000));
    EXPECT_EQ(VozudDeflate::Inflated::TooLarge, d.inflate(exact.data(), exact.size(), back, 999));
    // The streams are reused: a good body after the bad ones.
    EXPECT_EQ(VozudDeflate::Inflated::Ok, d.inflate(packed.data(), packed.size(), back));
    EXPECT_EQ(text, back);
}

TEST(VozudMessage, PrintedLayoutIsByteForByte)
{
    std::string out;
    VozudClient::buildMessage("order_action:keep_alive", "1", {}, out);
    EXPECT_EQ("<message type=\"order_action:keep_alive\" msgnum=\"1\" />\n", out);
    VozudClient::buildMessage("order_action:Cancel", "1015300001",
                              {{"ip_address", ""}, {"order_no", "V100001"}, {"reference", "a<b&\"c\"'d'>"}}, out);
    EXPECT_EQ("<message type=\"order_action:Cancel\" msgnum=\"1015300001\">\n"
              "    <ip_address></ip_address>\n"
              "    <order_no>V100001</order_no>\n"
              "    <reference>a&lt;b&amp;&quot;c&quot;&apos;d&apos;&gt;</reference>\n"
              "</message>\n",
              out);
}

TEST(VozudMessage, EveryValueReadsBackAsItWasWritten)
{
    const std::string values[] = {"plain", "Queen's Road", "say \"hi\"", "<tag>&amp;", "tab\tline\ncr\r", "\x01\x1f",
                                  "]]>", "\xe4\xb8\xad\xe6\x96\x87", ""};
    for (const std::string& v : values) {
        std::string text, type, msgnum, back;
        VozudClient::buildMessage("remark's \"type\"", "7<8", {{"remark", v}}, text);
        // Control characters travel as references: a value never breaks its line.
        EXPECT_EQ(3, std::count(text.begin(), text.end(), '\n')) << text;
        ASSERT_TRUE(VozudClient::getTypeAndMsgnum(text, type, msgnum)) << text;
        EXPECT_EQ("remark's \"type\"", type);
        EXPECT_EQ("7<8", msgnum);
        ASSERT_TRUE(VozudClient::getChildText(text, "remark", back)) << text;
        EXPECT_EQ(v, back) << text;
    }
}

TEST(VozudMessage, EnvelopeAndFieldsAreReadFromTheFirstElement)
{
    std::string type, msgnum, text;
    EXPECT_TRUE(VozudClient::getTypeAndMsgnum("<?xml version=\"1.0\"?><m type=\"response\"><status>0</status></m>", type, msgnum));
    EXPECT_EQ("response", type);
    EXPECT_EQ("", msgnum);
    EXPECT_FALSE(VozudClient::getTypeAndMsgnum("no element here", type, msgnum));
    // Not well-formed: nothing of it is read, not even the part before the fault.
    EXPECT_FALSE(VozudClient::getTypeAndMsgnum("<m type=\"response\" msgnum=\"5\"><status>0</status>", type, msgnum));
    EXPECT_FALSE(VozudClient::getChildText("<m><status>0</status><error>x</m>", "status", text));
    EXPECT_TRUE(VozudClient::getChildText("<m><status/><error>x &amp; y</error></m>", "status", text));
    EXPECT_EQ("", text);
    EXPECT_TRUE(VozudClient::getChildText("<m><status/><error>x &amp; y</error></m>", "error", text));
    EXPECT_EQ("x & y", text);
    EXPECT_FALSE(VozudClient::getChildText("<m><status/></m>", "error", text));
    EXPECT_FALSE(VozudClient::getChildText("<m/>", nullptr, text));
}

TEST(VozudMask, SecretsAndPersonalDataNeverReachALog)
{
    const std::string login = "<message type=\"login\" msgnum=\"5\">\n    <user>vozud01</user>\n"
                              "    <password>vz-Secret-77</password>\n</message>\n";
    EXPECT_EQ("<message type=\"login\" msgnum=\"5\">\n    <user>vozud01</user>\n    <password>***</password>\n</message>\n",
              VozudMask::mask(login));
    const std::string personal = "<m><name>Chan Tai Man</name><id_code>A123456(7)</id_code><phone>91234567</phone>"
                                 "<bank_acc>012-345-678</bank_acc><addr1>1 Queen's Road</addr1><qty>5</qty>"
                                 "<new_pwd/><old_pwd>old</old_pwd></m>";
    const std::string masked = VozudMask::mask(personal);
    for (const char* secret : {"Chan", "A123456", "91234567", "012-345", "Queen", "old<"})
        EXPECT_EQ(std::string::npos, masked.find(secret)) << masked;
    EXPECT_NE(std::string::npos, masked.find("<qty>5</qty>"));
    // Cut short inside a secret: the rest is hidden.
    EXPECT_EQ("<m><pwd>***", VozudMask::mask("<m><pwd>abc<"));
    EXPECT_EQ("plain text", VozudMask::mask("plain text"));
}
