/*
 * Pins down how a read-only IStream over a block of bytes reads, seeks, clones and counts
 * references, and how PNG resources are found as such streams. The stream tests share a fixture
 * that gives each test its own ten-byte stream at position 0, so a test may move it freely. The
 * last test stands apart: it loads its stream by name and releases it itself.
 */
#include "foundation/app/MemoryStream.h"
#include "foundation/app/Resources.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace com;
using IO::Private::MemoryStream;

namespace {

struct StreamFixture : ::testing::Test {
    // Must stay above stream: members are initialised in the order they are declared, and the
    // stream is built from this array's address. Each value equals its offset, so a byte that was
    // read tells where it came from.
    const uint8_t bytes[10] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    IStream* stream = new MemoryStream(bytes, bytes + sizeof bytes);
    // Gives up the one reference the stream was created with; a test that takes further references
    // has to release them itself.
    ~StreamFixture() override { stream->Release(); }
};

} // namespace

TEST_F(StreamFixture, ReadsUntilTheEndThenReportsFalse)
{
    uint8_t out[16] = {};
    uint32_t got = 99;
    EXPECT_EQ(stream->Read(out, 4, &got), S_OK);
    EXPECT_EQ(got, 4u);
    // Six of the ten bytes remain, so the read succeeds with got 6 and fills out again from its
    // start, which makes out[0] 4.
    EXPECT_EQ(stream->Read(out, 100, &got), S_OK); // more than remains
    EXPECT_EQ(got, 6u);
    EXPECT_EQ(out[0], 4);
    EXPECT_EQ(stream->Read(out, 1, &got), S_FALSE);
    EXPECT_EQ(got, 0u);
    EXPECT_EQ(stream->Read(out, 0, nullptr), S_FALSE);
}

TEST_F(StreamFixture, SeekRulesPerOrigin)
{
    struct Case {
        int64_t move;
        uint32_t origin;
        HRESULT expected;
        uint64_t position; // after the call (unchanged on failure)
    };
    const Case cases[] = {
        {10, STREAM_SEEK_SET, S_OK, 10},
        {11, STREAM_SEEK_SET, STG_E_INVALIDFUNCTION, 10},
        {-1, STREAM_SEEK_SET, STG_E_INVALIDFUNCTION, 10},
        {-10, STREAM_SEEK_END, S_OK, 0},
        {-11, STREAM_SEEK_END, STG_E_INVALIDFUNCTION, 0},
        {1, STREAM_SEEK_END, STG_E_INVALIDFUNCTION, 0},
        {3, STREAM_SEEK_CUR, S_OK, 3},
        {-4, STREAM_SEEK_CUR, STG_E_INVALIDFUNCTION, 3},
        {-3, STREAM_SEEK_CUR, S_OK, 0},
        {0x100000002LL, STREAM_SEEK_CUR, S_OK, 2}, // only the low 32 bits count
        {0, 7, E_INVALIDARG, 2},
    };
    // The cases build on each other, as the stream is never reset: 3 from the current position
    // gives 3, then -4 would give -1 and fails, then -3 leads back to 0.
    for (const Case& c : cases) {
        uint64_t pos = 12345;
        EXPECT_EQ(stream->Seek(c.move, c.origin, &pos), c.expected) << c.move << " " << c.origin;
        uint64_t now = 0;
        stream->Seek(0, STREAM_SEEK_CUR, &now);
        EXPECT_EQ(now, c.position) << c.move << " " << c.origin;
    }
}

TEST_F(StreamFixture, SeekToTheSizeThenReadGivesNothing)
{
    ASSERT_EQ(stream->Seek(10, STREAM_SEEK_SET, nullptr), S_OK);
    uint8_t b;
    uint32_t got = 5;
    EXPECT_EQ(stream->Read(&b, 1, &got), S_FALSE);
    EXPECT_EQ(got, 0u);
    ASSERT_EQ(stream->Seek(-10, STREAM_SEEK_END, nullptr), S_OK);
    EXPECT_EQ(stream->Read(&b, 1, &got), S_OK);
    EXPECT_EQ(b, 0);
}

TEST_F(StreamFixture, ClonesStartAtTheFirstByteIndependently)
{
    // Moves the source away from 0 first, so a clone that took over its position would be noticed.
    stream->Seek(5, STREAM_SEEK_SET, nullptr);
    IStream* a = nullptr;
    IStream* b = nullptr;
    ASSERT_EQ(stream->Clone(&a), S_OK);
    ASSERT_EQ(stream->Clone(&b), S_OK);
    uint8_t x = 0, y = 0;
    a->Read(&x, 1, nullptr);
    a->Read(&x, 1, nullptr);
    b->Read(&y, 1, nullptr);
    EXPECT_EQ(x, 1);
    EXPECT_EQ(y, 0);
    a->Release();
    b->Release();
}

TEST_F(StreamFixture, WritesAreRefusedAndStatDescribesTheBlock)
{
    EXPECT_EQ(stream->Write("x", 1, nullptr), STG_E_ACCESSDENIED);
    EXPECT_EQ(stream->SetSize(1), STG_E_ACCESSDENIED);
    EXPECT_EQ(stream->Revert(), STG_E_ACCESSDENIED);
    EXPECT_EQ(stream->CopyTo(nullptr, 1, nullptr, nullptr), E_NOTIMPL);
    EXPECT_EQ(stream->Commit(0), E_NOTIMPL);
    STATSTG st;
    ASSERT_EQ(stream->Stat(&st, 0), S_OK);
    EXPECT_EQ(st.type, static_cast<uint32_t>(STGTY_LOCKBYTES));
    EXPECT_EQ(st.cbSize, 10u);
    EXPECT_EQ(st.grfMode, 0x20u);
    EXPECT_EQ(st.pwcsName, nullptr);
}

TEST_F(StreamFixture, QueryInterfaceCountsReferences)
{
    void* p = nullptr;
    EXPECT_EQ(stream->QueryInterface(IID_IStream, &p), S_OK);
    EXPECT_EQ(p, stream);
    // Release returns the count that is left, so 1 shows that QueryInterface had added a
    // reference.
    EXPECT_EQ(stream->Release(), 1u);
    const IID other = {1, 2, 3, {4, 5, 6, 7, 8, 9, 10, 11}};
    EXPECT_EQ(stream->QueryInterface(other, &p), E_NOINTERFACE);
    EXPECT_EQ(p, nullptr);
}

TEST(PngResource, FoundByNameAnyCaseAndMissingGivesFail)
{
    IStream* s = nullptr;
    ASSERT_EQ(LoadPngResourceStream(L"appicon", &s), S_OK);
    ASSERT_NE(s, nullptr);
    uint8_t sig[8];
    uint32_t got = 0;
    s->Read(sig, 8, &got);
    EXPECT_EQ(got, 8u);
    EXPECT_EQ(std::memcmp(sig, "\x89PNG\r\n\x1a\n", 8), 0);
    s->Release();

    // Starts from a pointer that is not null, to prove that a failed lookup clears the output.
    s = reinterpret_cast<IStream*>(0x1);
    EXPECT_EQ(LoadPngResourceStream(L"NO_SUCH_PICTURE", &s), E_FAIL);
    EXPECT_EQ(s, nullptr);
}
