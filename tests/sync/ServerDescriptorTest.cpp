/*
 * Checks how a server descriptor is read from an enciphered line of fields and written back to
 * one. Texts are made either with EncipherFieldLine or by setting fields and calling Encipher,
 * then read with the same key. The typed answers, such as port and flags, are derived from the
 * field texts.
 */
#include "sync/ServerDescriptor.h"

#include <gtest/gtest.h>

namespace {

// Gives the same 32 bytes, 0x90 to 0xAF, on each call, so text enciphered with one result can be
// read with another.
vt::buffer Key()
{
    vt::buffer key;
    for (int i = 0; i < 32; ++i)
        key.write_byte(static_cast<uint8_t>(0x90 + i));
    return key;
}

TEST(ServerDescriptor, ReadsTheFieldsOfAnOwnFtpServer)
{
    // The first field is left empty and the host comes second. The comma in the password must
    // survive the joining of the fields. Fields after the eighth are not given, so the service and
    // mobile answers are false.
    const std::wstring text =
        EncipherFieldLine({L"", L"ftp.example.com", L"alice", L"pw,1", L"2121", L"/tasks", L"1", L"1"}, Key());
    ServerDescriptor d(text, Key());
    EXPECT_EQ(d.Get(DescriptorField::Host), L"ftp.example.com");
    EXPECT_EQ(d.Get(DescriptorField::User), L"alice");
    EXPECT_EQ(d.Get(DescriptorField::Password), L"pw,1");
    EXPECT_EQ(d.Port(), 2121);
    EXPECT_EQ(d.Get(DescriptorField::Folder), L"/tasks");
    EXPECT_TRUE(d.IsPassive());
    EXPECT_TRUE(d.IsFtps());
    EXPECT_FALSE(d.IsServiceConnection());
    EXPECT_FALSE(d.HasMobileDigest());
}

TEST(ServerDescriptor, FieldRules)
{
    // The port is read from the leading digits: 990x gives 990, x21 gives 0, and a number too
    // large is held at INT32_MAX. Passive and mobile want exactly 1, and service wants a capital
    // A. FTPS works the other way round: 00 and yes turn it on, while 0 or an empty field leaves
    // it off.
    struct Case {
        DescriptorField field;
        const wchar_t* text;
        int32_t port;
        bool passive, ftps, service, mobile;
    } cases[] = {
        {DescriptorField::Port, L"21", 21, false, false, false, false},
        {DescriptorField::Port, L"990x", 990, false, false, false, false},
        {DescriptorField::Port, L"x21", 0, false, false, false, false},
        {DescriptorField::Port, L"99999999999", INT32_MAX, false, false, false, false},
        {DescriptorField::Passive, L"1", 0, true, false, false, false},
        {DescriptorField::Passive, L"true", 0, false, false, false, false},
        {DescriptorField::Ftps, L"0", 0, false, false, false, false},
        {DescriptorField::Ftps, L"00", 0, false, true, false, false},
        {DescriptorField::Ftps, L"yes", 0, false, true, false, false},
        {DescriptorField::Service, L"A", 0, false, false, true, false},
        {DescriptorField::Service, L"a", 0, false, false, false, false},
        {DescriptorField::Service, L"F", 0, false, false, false, false},
        {DescriptorField::Mobile, L"1", 0, false, false, false, true},
        {DescriptorField::Mobile, L"2", 0, false, false, false, false},
    };
    for (const Case& c : cases) {
        // Only one field is set, so each row also shows what the other answers are when their
        // fields are empty.
        ServerDescriptor d;
        d.Set(c.field, c.text);
        ServerDescriptor read(d.Encipher(Key()), Key());
        EXPECT_EQ(read.Get(c.field), c.text) << static_cast<size_t>(c.field) << " " << c.text;
        EXPECT_EQ(read.Port(), c.port) << c.text;
        EXPECT_EQ(read.IsPassive(), c.passive) << c.text;
        EXPECT_EQ(read.IsFtps(), c.ftps) << c.text;
        EXPECT_EQ(read.IsServiceConnection(), c.service) << c.text;
        EXPECT_EQ(read.HasMobileDigest(), c.mobile) << c.text;
    }
}

TEST(ServerDescriptor, ServiceConnectionCarriesItsId)
{
    ServerDescriptor d;
    d.Set(DescriptorField::Service, L"A");
    d.Set(DescriptorField::ConnectionId, L"#c0ffee");
    d.Set(DescriptorField::Mobile, L"1");
    ServerDescriptor read(d.Encipher(Key()), Key());
    EXPECT_TRUE(read.IsServiceConnection());
    EXPECT_EQ(read.Get(DescriptorField::ConnectionId), L"#c0ffee");
    EXPECT_TRUE(read.HasMobileDigest());
    EXPECT_TRUE(read.Get(DescriptorField::Host).empty());
}

TEST(ServerDescriptor, ShortOrForeignTextsHaveNoFields)
{
    for (const wchar_t* text : {L"", L"abc", L"AAAAAAA"}) {
        ServerDescriptor d(text, Key());
        // The result is a full set of empty fields, not an empty list.
        EXPECT_EQ(d.Fields(), std::vector<std::wstring>(kFieldLineCount)) << text;
        EXPECT_EQ(d.Port(), 0);
    }
}

} // namespace
