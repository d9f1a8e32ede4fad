// A stand-in for a UEFI driver that publishes forms: a handle with a vendor device path of its
// own GUID, optionally a Config Access protocol, and the package lists it registers through
// the HII database as a real driver does. Its Config Access keeps buffer varstores in memory
// (answered through Config Routing BlockToConfig/ConfigToBlock) and name/value varstores
// ("&<name>" asked, "&<name>=<hex number>" answered) unless a test scripts it.
#pragma once

#include <uefi/Hii.h>

#include "lib/ConfigString.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace vexo::fakes {

class FakeHiiDriver {
 public:
  FakeHiiDriver(EFI_SYSTEM_TABLE *systemTable, const EFI_GUID &vendorGuid, bool withConfigAccess = true);
  ~FakeHiiDriver();
  FakeHiiDriver(const FakeHiiDriver &) = delete;
  FakeHiiDriver &operator=(const FakeHiiDriver &) = delete;

  EFI_STATUS Status() const { return status_; }  // of the handle's creation
  EFI_HANDLE Handle() const { return handle_; }
  const std::vector<UINT8> &DevicePath() const { return devicePath_; }

  // NewPackageList with this driver's handle; the list is removed again when the driver goes.
  EFI_STATUS Publish(const std::vector<UINT8> &packageList, EFI_HII_HANDLE *hiiHandle = nullptr);
  EFI_STATUS Unpublish(EFI_HII_HANDLE hiiHandle);

  // Buffer varstores answered by the default Config Access.
  void AddBufferStore(const EFI_GUID &guid, const std::u16string &name, std::vector<UINT8> bytes);
  std::vector<UINT8> *Store(const EFI_GUID &guid, const std::u16string &name);
  // A name/value varstore of the driver's GUID: each name holds a value of its bytes' size.
  void AddNameValue(const EFI_GUID &guid, const std::u16string &name, std::vector<UINT8> bytes);

  // Scripts: when set they replace the default behaviour. Results go out as pool strings.
  std::function<EFI_STATUS(const CHAR16 *request, std::u16string *results, UINTN *progress)> onExtract;
  std::function<EFI_STATUS(const CHAR16 *configuration, UINTN *progress)> onRoute;
  std::function<EFI_STATUS(EFI_BROWSER_ACTION, EFI_QUESTION_ID, UINT8, EFI_IFR_TYPE_VALUE *,
                           EFI_BROWSER_ACTION_REQUEST *)>
      onCallback;

  // Every request and configuration this driver received, in order.
  std::vector<std::u16string> extractLog;
  std::vector<std::u16string> routeLog;

 private:
  struct AccessBlock {
    EFI_HII_CONFIG_ACCESS_PROTOCOL protocol;
    FakeHiiDriver *owner;
  };
  struct BufferStore {
    EFI_GUID guid;
    std::u16string name;
    std::vector<UINT8> bytes;
    bool nameValue = false;
  };

  static EFI_STATUS EFIAPI ExtractConfig(CONST EFI_HII_CONFIG_ACCESS_PROTOCOL *This, CONST EFI_STRING Request,
                                         EFI_STRING *Progress, EFI_STRING *Results);
  static EFI_STATUS EFIAPI RouteConfig(CONST EFI_HII_CONFIG_ACCESS_PROTOCOL *This, CONST EFI_STRING Configuration,
                                       EFI_STRING *Progress);
  static EFI_STATUS EFIAPI Callback(CONST EFI_HII_CONFIG_ACCESS_PROTOCOL *This, EFI_BROWSER_ACTION Action,
                                    EFI_QUESTION_ID QuestionId, UINT8 Type, EFI_IFR_TYPE_VALUE *Value,
                                    EFI_BROWSER_ACTION_REQUEST *ActionRequest);

  EFI_STATUS DefaultExtract(const CHAR16 *request, EFI_STRING *results, UINTN *progress);
  EFI_STATUS DefaultRoute(const CHAR16 *configuration, UINTN *progress);
  BufferStore *NameValueOf(const EFI_GUID &guid, std::u16string_view name);
  EFI_STATUS ExtractNames(std::u16string_view text, const ConfigBlock &block, EFI_STRING *results, UINTN *progress);
  EFI_STATUS RouteNames(const ConfigBlock &block, UINTN *progress);
  EFI_HII_CONFIG_ROUTING_PROTOCOL *Routing() const;
  EFI_HII_DATABASE_PROTOCOL *Database() const;

  EFI_SYSTEM_TABLE *st_;
  EFI_STATUS status_ = EFI_SUCCESS;
  EFI_HANDLE handle_ = nullptr;
  std::vector<UINT8> devicePath_;
  AccessBlock access_{};
  bool hasAccess_;
  std::vector<BufferStore> stores_;
  std::vector<EFI_HII_HANDLE> published_;
};

}  // namespace vexo::fakes
