// Messages of any content through the kit's stand-in into a started adapter: the stand-in
// builds its message, topic and field-list objects from the input and delivers them on its
// own thread, where the adapter walks them (GetFirstData, AsFieldList, FieldID, FieldValue,
// FieldValueSize), decodes the fields into the instrument's tick and records the text.
// Input: per item one byte (bit 0: a listed topic or a name from the input; bit 1: a field
// list or another format), one byte field count, then per field one byte identifier length
// (0..7), one byte value length and both texts; identifiers of the form "P<number>" are
// built from the identifier's first byte when bit 2 of the item byte is set.
#include "Impl.h"

#include <QV/sdk/phillip/PMPStandIn.h>

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

using namespace QV::Base::Adapter;
namespace sdk = QV::sdk::phillip;

namespace {

constexpr int64_t kNow = 20260105093000123LL; // Beijing 2026-01-05 09:30:00.123
const char kTopic[] = "\\RealTime\\PFeeder\\700";

Impl* startAdapter()
{
    const auto dir = std::filesystem::temp_directory_path() / ("phillip-fuzz-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir / "20260105");
    std::ofstream(dir / "list.txt") << "700,20260105,x\n";
    // The raw text goes nowhere: a fuzzing run would fill the disk.
    std::filesystem::remove(dir / "20260105" / "20260105_RawData_PHILLIP.txt");
    std::filesystem::create_symlink("/dev/null", dir / "20260105" / "20260105_RawData_PHILLIP.txt");
    AdapterParams params;
    params.m_adapterID = "fuzz";
    params.m_quoteAddrs = "tcp://127.0.0.1:1";
    params.m_userID = "u";
    params.m_passwordQ = "p";
    params.m_subSource = "PHILLIP";
    params.m_reserved = (dir / "list.txt").string();
    params.m_recordFile = dir.string() + "/";
    static Impl* impl = new Impl(params); // lives for the whole run
    impl->setClock([] { return kNow; });
    if (impl->start() != 0 || !sdk::standInWaitOpens(1, 30000) || !sdk::standInWaitDelivered(30000)) std::abort();
    // The run ends through exit: the adapter is stopped first, so no kit thread is left
    // delivering to it, and its folder goes.
    static std::filesystem::path folder = dir;
    std::atexit([] {
        impl->stop();
        delete impl;
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    });
    return impl;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static Impl* adapter = startAdapter();
    (void)adapter;
    std::vector<sdk::Item> items;
    while (size >= 2 && items.size() < 8) {
        const uint8_t how = data[0];
        std::size_t fields = data[1];
        data += 2;
        size -= 2;
        sdk::Item item;
        item.format = (how & 2) ? 1 : 2;
        if (how & 1) {
            item.topic = kTopic;
        } else {
            const std::size_t n = size < 24 ? size : 24;
            item.topic.assign(reinterpret_cast<const char*>(data), n);
            data += n;
            size -= n;
        }
        while (fields-- > 0 && size >= 2) {
            std::size_t idLength = data[0] % 8;
            std::size_t valueLength = data[1];
            data += 2;
            size -= 2;
            if (idLength > size) idLength = size;
            sdk::Field field;
            if ((how & 4) && idLength > 0)
                field.id = "P" + std::to_string(data[0]);
            else
                field.id.assign(reinterpret_cast<const char*>(data), idLength);
            data += idLength;
            size -= idLength;
            if (valueLength > size) valueLength = size;
            field.value.assign(reinterpret_cast<const char*>(data), valueLength);
            data += valueLength;
            size -= valueLength;
            item.fields.push_back(std::move(field));
        }
        items.push_back(std::move(item));
    }
    if (!sdk::standInPush(items) || !sdk::standInWaitDelivered(30000)) std::abort();
    if (sdk::standInCounts().violations != 0) std::abort();
    return 0;
}
