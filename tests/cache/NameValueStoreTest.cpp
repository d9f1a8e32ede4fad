// A name/value varstore of the driver: its value read from the driver's Config Access as one
// hex number, written back through the cache on a save, and a driver answer without the
// name's value, or with a value that is no number of the name's width, refused.
#include "CacheWorld.h"
#include "engine/cache/CacheFormsServices.h"
#include "engine/cache/VariableStores.h"
#include "engine/core/Memory.h"

namespace vexo::test {
namespace {

constexpr EFI_GUID kNameValueGuid = {0x6a1f0e04, 0x1111, 0x4222, {0x83, 0x33, 1, 2, 3, 4, 5, 9}};
constexpr EFI_STRING_ID kWordName = 70;

class NameValueStore : public CacheWorld {
 protected:
  void SetUp() override {
    CacheWorld::SetUp();
    // As at the driver's start: the platform language and the forms services are in place
    // before any form set is parsed, so the question's name string names the value.
    EFI_GUID global = EFI_GLOBAL_VARIABLE;
    char language[] = "en-US";
    ASSERT_EQ(rt()->SetVariable(const_cast<CHAR16 *>(u"PlatformLang"), &global, 7, sizeof(language), language),
              EFI_SUCCESS);
    gForms.Services = CacheFormsServices();
    StartEngine();
    driver_->AddNameValue(kNameValueGuid, u"NvWord", {0x34, 0x12});
    const SetupControl *word = ControlOf(5);
    ASSERT_NE(word, nullptr);
    index_ = word->VariableIndex;
  }
  void BuildVarStores(fwbuild::IfrBuilder &b) override { b.VarStoreNameValue(kNameValueGuid, 3); }
  void BuildForms(fwbuild::IfrBuilder &b) override {
    CacheWorld::BuildForms(b);
    b.Numeric(CacheQuestion(5, kWordName, 3), EFI_IFR_NUMERIC_SIZE_2, 0, 0xFFFF, 1);
  }
  void AddStrings(fwbuild::StringPackageBuilder &s) override {
    s.ReserveThrough(kWordName - 1);
    ASSERT_EQ(s.Add(u"NvWord"), kWordName);
  }

  // The driver's answer to the engine's read, or nothing when the read is refused.
  std::vector<UINT8> ReadFromDriver() {
    UINT64 size = 0;
    auto *bytes = static_cast<UINT8 *>(ReadVariableByIndex(index_, &size));
    std::vector<UINT8> value(bytes, bytes + (bytes ? size : 0));
    FreeAndClear(&bytes);
    return value;
  }

  UINT32 index_ = 0;
};

TEST_F(NameValueStore, TheValueIsReadAndSavedAsOneHexNumberOfTheName) {
  EnterSetup();
  ASSERT_FALSE(driver_->extractLog.empty());
  EXPECT_NE(driver_->extractLog.back().find(u"&NvWord"), std::u16string::npos);
  UINT16 word = 0;
  ASSERT_EQ(ReadCachedValue(index_, 0, 2, &word, FALSE), EFI_SUCCESS);
  EXPECT_EQ(word, 0x1234);

  const UINT16 changed = 0xBE0F;
  ASSERT_EQ(WriteCachedValue(index_, 0, 2, &changed), EFI_SUCCESS);
  ASSERT_EQ(SaveAllSetupVariables(), EFI_SUCCESS);
  ASSERT_FALSE(driver_->routeLog.empty());
  const std::u16string &sent = driver_->routeLog.back();
  EXPECT_NE(sent.find(u"&NvWord=BE0F"), std::u16string::npos) << std::string(sent.begin(), sent.end());
  EXPECT_EQ(*driver_->Store(kNameValueGuid, u"NvWord"), (std::vector<UINT8>{0x0F, 0xBE}));

  // A short number is the low bytes of the value.
  driver_->Store(kNameValueGuid, u"NvWord")->assign({0x07, 0x00});
  EXPECT_EQ(ReadFromDriver(), (std::vector<UINT8>{0x07, 0x00}));
}

TEST_F(NameValueStore, AnAnswerWithoutTheNamesNumberIsRefused) {
  // Each answer follows the header of the engine's request "<header>&NvWord".
  const std::u16string tails[] = {
      u"&Other=1234",     // another name only
      u"",                // no value of the name
      u"&NvWord=123456",  // wider than the question
      u"&NvWord=",        // no digits
  };
  for (const std::u16string &tail : tails) {
    driver_->onExtract = [&](const CHAR16 *request, std::u16string *results, UINTN *) {
      const std::u16string asked(request);
      *results = asked.substr(0, asked.rfind(u"&NvWord")) + tail;
      return EFI_SUCCESS;
    };
    EXPECT_TRUE(ReadFromDriver().empty()) << std::string(tail.begin(), tail.end());
  }
  driver_->onExtract = [](const CHAR16 *, std::u16string *results, UINTN *) {
    *results = u"NvWord=1234";  // no header
    return EFI_SUCCESS;
  };
  EXPECT_TRUE(ReadFromDriver().empty());
}

}  // namespace
}  // namespace vexo::test
