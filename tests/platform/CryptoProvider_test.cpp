/*
 * Tests of the crypto provider against an independent reference: the reference digests and cipher
 * are checked first, then keys derived from passwords, refused acquire arguments, and the export
 * and import of session keys through a key container. The key-blob tests point XDG_CONFIG_HOME at
 * a temporary folder, so each container file is made there and removed with it.
 */
#include "CryptoProvider.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>

#include "ReferenceCipher.h"
#include "TempFolder.h"

namespace {

using platform::CryptoProvider;
using platform::Rc4Key;

// Acquires with the base provider and full RSA type; a failure is recorded with its text, but the
// pointer is still returned, possibly empty.
std::unique_ptr<CryptoProvider> Acquire(const char* container = nullptr) {
    std::unique_ptr<CryptoProvider> provider;
    platform::Status s = CryptoProvider::Acquire(container, CryptoProvider::kBaseProvider,
                                                 CryptoProvider::kRsaFull, 0, &provider);
    EXPECT_TRUE(s.ok()) << s.text();
    return provider;
}

// Takes data by value, runs it through the key in place and returns the changed copy, so a key can
// be applied to temporaries.
std::string Apply(Rc4Key& key, std::string data) {
    key.Transform(reinterpret_cast<uint8_t*>(data.data()), data.size());
    return data;
}

TEST(CryptoProviderTest, ReferenceDigestsAreRight) {
    EXPECT_EQ(reference::Hex(reference::Md5("")), "d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_EQ(reference::Hex(reference::Md5("abc")), "900150983cd24fb0d6963f7d28e17f72");
}

TEST(CryptoProviderTest, Rc4MatchesThePublishedKeystream) {
    const uint8_t key[] = {1, 2, 3, 4, 5};
    Rc4Key rc4(key, sizeof key);
    // Sixteen zero bytes come out as the raw keystream itself.
    std::string stream = Apply(rc4, std::string(16, '\0'));
    EXPECT_EQ(reference::Hex(std::vector<uint8_t>(stream.begin(), stream.end())),
              "b2396305f03dc027ccc3524a0a1118a8");
}

TEST(CryptoProviderTest, DerivedKeyIsFiveDigestBytesAndElevenZeros) {
    auto provider = Acquire();
    // The empty password, a plain one, and five bytes holding a high byte and an embedded NUL,
    // kept by giving the length.
    for (const std::string& password :
         {std::string(), std::string("F00123456789"), std::string("p\xE9w\0x", 5)}) {
        SCOPED_TRACE(password);
        auto key = provider->DeriveKey(password);
        EXPECT_EQ(reference::Hex(key->Bytes()), reference::Hex(reference::PasswordKey(password)));
        std::string text = "one keystream across calls";
        // Splitting the text at 7 checks that the keystream goes on across calls instead of
        // restarting.
        std::string out = Apply(*key, text.substr(0, 7));
        out += Apply(*key, text.substr(7));
        EXPECT_EQ(out, reference::Rc4(reference::PasswordKey(password), text));
    }
}

TEST(CryptoProviderTest, RefusesOtherProvidersTypesAndContainerNames) {
    std::unique_ptr<CryptoProvider> p;
    EXPECT_FALSE(CryptoProvider::Acquire(nullptr, "Other Provider", CryptoProvider::kRsaFull, 0, &p).ok());
    // The valid type is accepted elsewhere, so this row fails on the type 24 alone.
    EXPECT_FALSE(CryptoProvider::Acquire(nullptr, nullptr, 24, 0, &p).ok());
    // Container names with a path step or a leading dot are refused; a name of letters, digits and
    // an underscore is accepted.
    EXPECT_FALSE(CryptoProvider::Acquire("../x", nullptr, CryptoProvider::kRsaFull, 0, &p).ok());
    EXPECT_FALSE(CryptoProvider::Acquire(".hidden", nullptr, CryptoProvider::kRsaFull, 0, &p).ok());
    EXPECT_TRUE(CryptoProvider::Acquire("mine_1", nullptr, CryptoProvider::kRsaFull, 0, &p).ok());
}

class KeyBlobTest : public ::testing::Test {
  protected:
    // Pointing the config home into config_ makes the container path below it, under lodkit/keys,
    // checkable.
    void SetUp() override { setenv("XDG_CONFIG_HOME", config_.path().c_str(), 1); }
    void TearDown() override { unsetenv("XDG_CONFIG_HOME"); }
    TempFolder config_;
};

TEST_F(KeyBlobTest, ExportedKeyImportsBackAndTheContainerIsPrivate) {
    auto provider = Acquire();
    ASSERT_TRUE(provider->OpenExchangeKey().ok());
    auto key = provider->GenerateKey();
    EXPECT_EQ(key->Bytes().size(), CryptoProvider::kSessionKeyBytes);
    std::vector<uint8_t> blob;
    ASSERT_TRUE(provider->ExportKey(*key, &blob).ok());
    size_t size = 0;
    ASSERT_TRUE(provider->ExportSize(&size).ok());
    ASSERT_EQ(blob.size(), size);
    // Twelve header bytes and a 256-byte body.
    ASSERT_EQ(blob.size(), 12u + 256u);
    EXPECT_EQ(reference::Hex({blob.begin(), blob.begin() + 12}), "010200000168000000a40000");

    auto again = Acquire();  // a second provider reads the same container file
    std::unique_ptr<Rc4Key> imported;
    platform::Status s = again->ImportKey(blob.data(), blob.size(), &imported);
    ASSERT_TRUE(s.ok()) << s.text();
    EXPECT_EQ(imported->Bytes(), key->Bytes());

    struct stat st;
    // The key file must be readable by its owner alone, and its folder open to the owner alone.
    ASSERT_EQ(stat((config_ / "lodkit/keys/default.key").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    ASSERT_EQ(stat((config_ / "lodkit/keys").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
}

TEST_F(KeyBlobTest, FortyBitKeyImportsWithTheBaseProvidersZeroSalt) {
    auto provider = Acquire();
    ASSERT_TRUE(provider->OpenExchangeKey().ok());
    const uint8_t forty[] = {0x5e, 0xbe, 0x22, 0x94, 0xec};
    std::vector<uint8_t> blob;
    ASSERT_TRUE(provider->ExportKey(Rc4Key(forty, sizeof forty), &blob).ok());
    std::unique_ptr<Rc4Key> imported;
    ASSERT_TRUE(provider->ImportKey(blob.data(), blob.size(), &imported).ok());
    // Five given bytes padded with eleven zero bytes; the next check holds only if
    // reference::PasswordKey("secret") gives these same sixteen bytes.
    EXPECT_EQ(reference::Hex(imported->Bytes()), "5ebe2294ec0000000000000000000000");
    EXPECT_EQ(Apply(*imported, "keystream"), reference::Rc4(reference::PasswordKey("secret"), "keystream"));
}

TEST_F(KeyBlobTest, DamagedOrForeignBlobsAreRefused) {
    auto provider = Acquire();
    ASSERT_TRUE(provider->OpenExchangeKey().ok());
    std::vector<uint8_t> blob;
    ASSERT_TRUE(provider->ExportKey(*provider->GenerateKey(), &blob).ok());
    std::unique_ptr<Rc4Key> key;
    std::vector<uint8_t> damaged = blob;
    // One flipped bit in the body, one byte cut off the end, and a changed header byte must each
    // be refused.
    damaged[100] ^= 1;
    EXPECT_FALSE(provider->ImportKey(damaged.data(), damaged.size(), &key).ok());
    EXPECT_FALSE(provider->ImportKey(blob.data(), blob.size() - 1, &key).ok());
    damaged = blob;
    damaged[4] = 0x02;
    EXPECT_FALSE(provider->ImportKey(damaged.data(), damaged.size(), &key).ok());
    // A blob exported under the default container must not import into another container.
    auto other = Acquire("other");
    EXPECT_FALSE(other->ImportKey(blob.data(), blob.size(), &key).ok());
    // None of the refused imports set the output key.
    EXPECT_EQ(key, nullptr);
}

}  // namespace
