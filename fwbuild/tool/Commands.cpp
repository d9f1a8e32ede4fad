/*
 * Turns command-line arguments into builder calls and writes the resulting bytes to disk. A
 * command walks its arguments with ArgCursor, gathers them in locals or a spec struct, checks the
 * required ones after the loop, calls a builder and hands the result to WriteFile. Errors leave
 * through Fail, so a command stops at its first problem with one message. Output is written last,
 * so a rejected argument or a failed build leaves an existing output file untouched. The volume
 * command depends on argument order: its section and file options act on the latest --file.
 */
#include "fwbuild/tool/Commands.h"

#include "lib/Utf16.h"
#include "fwbuild/fv/CapsuleWriter.h"
#include "fwbuild/fv/FvWriter.h"
#include "fwbuild/fv/NvarStoreWriter.h"
#include "fwbuild/fv/SectionWriter.h"
#include "fwbuild/image/HostImageWriter.h"
#include "fwbuild/image/ImageSigning.h"
#include "fwbuild/image/UpdateImageWriter.h"
#include "fwbuild/image/ZipWriter.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>

namespace vexo::fwbuild::tool {
namespace {

// Returns 1 so that callers can write return Fail(...); main keeps 2 for a missing or unknown
// command.
int Fail(const std::string &message) {
  std::fprintf(stderr, "vexo-fwbuild: %s\n", message.c_str());
  return 1;
}

// An empty file gives an empty Bytes, while nullopt means the file could not be opened. Callers
// test the optional itself, so zero-length input goes on to the builder.
std::optional<Bytes> ReadFile(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool WriteFile(const std::string &path, ByteSpan data) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write((const char *)data.data(), (std::streamsize)data.size());
  // Flushing before the test lets a full disk show up here and not in the destructor, where the
  // error would be lost. A failed open also ends here as false.
  return (bool)out.flush();
}

std::optional<UINT64> ParseNumber(const std::string &text) {
  try {
    size_t used = 0;
    // Base 0 takes the base from the prefix: 4096 and 0x1000 give the same value, while 010 is
    // octal and gives 8.
    UINT64 value = std::stoull(text, &used, 0);
    // stoull stops at the first character it cannot use: for 64K it returns 64 with used at 2, and
    // the length of 3 rejects the text.
    if (used != text.size()) return std::nullopt;
    return value;
  } catch (...) {
    // stoull throws for text without digits and for values over 64 bits; both become nullopt, so
    // the caller can report the text.
    return std::nullopt;
  }
}

// Walks Args; Next gives the following argument or reports that it is missing.
class ArgCursor {
 public:
  // Keeps a reference, so the argument vector must outlive the cursor.
  explicit ArgCursor(const Args &args) : args_(args) {}
  bool Done() const { return i_ >= args_.size(); }
  // Has no bounds check of its own; Done must be false before the call, as Next ensures.
  const std::string &Take() { return args_[i_++]; }
  bool Next(std::string *out) {
    // On false neither the position nor *out changes. The commands rely on this: when an option
    // lacks its value, the combined test is false, control falls through the later tests, and the
    // option itself is reported as a bad argument.
    if (Done()) return false;
    *out = Take();
    return true;
  }

 private:
  const Args &args_;
  size_t i_ = 0;
};

std::optional<EFI_FV_FILETYPE> FileType(const std::string &name) {
  struct Entry {
    const char *name;
    EFI_FV_FILETYPE type;
  };
  static constexpr Entry kTypes[] = {{"raw", EFI_FV_FILETYPE_RAW},
                                     {"freeform", EFI_FV_FILETYPE_FREEFORM},
                                     {"driver", EFI_FV_FILETYPE_DRIVER},
                                     {"application", EFI_FV_FILETYPE_APPLICATION},
                                     {"fv-image", EFI_FV_FILETYPE_FIRMWARE_VOLUME_IMAGE}};
  for (const Entry &e : kTypes)
    if (name == e.name) return e.type;
  return std::nullopt;
}

// A volume file still being filled. The lzma flag is only recorded here, so --lzma may come before
// or after the sections it covers.
struct PendingFile {
  FfsFileSpec fileDesc;
  bool lzma = false;
};

// Closes a file: its sections go into one LZMA GUID-defined section when asked.
bool FinishFile(PendingFile &file, FvBuilder &builder) {
  // Compression has to wait until the argument loop is over, because it replaces data with one
  // section holding what was there; a section appended later would sit outside it.
  if (file.lzma) {
    auto packed = MakeLzmaGuidedSection(file.fileDesc.data);
    if (!packed) return false;
    file.fileDesc.data = std::move(*packed);
  }
  builder.AddFile(std::move(file.fileDesc));
  return true;
}

}  // namespace

int HostImageCommand(const Args &args) {
  ArgCursor cur(args);
  std::string entry, out, keyPath, certPath, arg;
  HostImageKind kind = HostImageKind::Application;
  while (cur.Next(&arg)) {
    if (arg == "--entry" && cur.Next(&entry)) continue;
    if (arg == "-o" && cur.Next(&out)) continue;
    if (arg == "--sign-key" && cur.Next(&keyPath)) continue;
    if (arg == "--sign-cert" && cur.Next(&certPath)) continue;
    if (arg == "--driver") {
      kind = HostImageKind::BootServiceDriver;
      continue;
    }
    return Fail("host-image: bad argument " + arg);
  }
  if (entry.empty() || out.empty()) return Fail("host-image: --entry and -o are required");
  // The two emptiness tests differ exactly when one path is given without the other; giving
  // neither means an unsigned image.
  if (keyPath.empty() != certPath.empty()) return Fail("host-image: --sign-key and --sign-cert go together");
  auto image = BuildHostImage(entry, kind);
  if (!image) return Fail("host-image: bad entry name");
  if (!keyPath.empty()) {
    auto keyPem = ReadFile(keyPath);
    auto cert = ReadFile(certPath);
    // A stage runs only if the one before it succeeded, so an unreadable file, an unusable key and
    // a failed signing share one message.
    auto key = keyPem && cert ? ReadSigningKey(*keyPem, *cert) : std::nullopt;
    auto signedImage = key ? SignImage(*image, *key) : std::nullopt;
    if (!signedImage) return Fail("host-image: cannot sign with " + keyPath + " and " + certPath);
    image = std::move(signedImage);
  }
  return WriteFile(out, *image) ? 0 : Fail("cannot write " + out);
}

int KeygenCommand(const Args &args) {
  ArgCursor cur(args);
  std::string privatePath, certPath, name = "Vexo Image Signing", arg;
  while (cur.Next(&arg)) {
    if (arg == "--private" && cur.Next(&privatePath)) continue;
    if (arg == "--cert" && cur.Next(&certPath)) continue;
    if (arg == "--name" && cur.Next(&name)) continue;
    return Fail("keygen: bad argument " + arg);
  }
  if (privatePath.empty() || certPath.empty()) return Fail("keygen: --private and --cert are required");
  auto key = GenerateSigningKey(name);
  if (!key) return Fail("keygen: key generation failed");
  const std::string keyPem = PrivateKeyPem(*key), certPem = CertificatePem(key->certificate);
  if (!WriteFile(privatePath, Bytes(keyPem.begin(), keyPem.end())) ||
      !WriteFile(certPath, Bytes(certPem.begin(), certPem.end()))) {
    return Fail("keygen: cannot write the key files");
  }
  std::error_code ec;
  std::filesystem::permissions(privatePath, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write,
                               ec);
  return 0;
}

int FvCommand(const Args &args) {
  ArgCursor cur(args);
  FvOptions options;
  std::string out, arg;
  std::vector<PendingFile> files;
  // Adds a section to the latest file; false means no --file has been seen yet, which callers turn
  // into an ordering error.
  auto section = [&](const Bytes &s) -> bool {
    if (files.empty()) return false;
    AppendSection(files.back().fileDesc.data, s);
    return true;
  };
  while (cur.Next(&arg)) {
    std::string a, b;
    if (arg == "-o" && cur.Next(&out)) continue;
    if (arg == "--erase-zero") {
      options.erasePolarity = false;
      continue;
    }
    if (arg == "--name" && cur.Next(&a)) {
      EFI_GUID g;
      if (!ParseGuid(a.c_str(), &g)) return Fail("fv: bad GUID " + a);
      options.fvName = g;
      continue;
    }
    if ((arg == "--size" || arg == "--block-size" || arg == "--align") && cur.Next(&a)) {
      auto n = ParseNumber(a);
      // The bound is tested on the 64-bit value before the casts below; otherwise 0x100000200
      // would be cut to a block size of 0x200.
      if (!n || *n > 0xFFFFFFFFu) return Fail("fv: bad number " + a);
      if (arg == "--size") options.size = *n;
      if (arg == "--block-size") options.blockSize = (UINT32)*n;
      if (arg == "--align") {
        if (files.empty()) return Fail("fv: --align before --file");
        files.back().fileDesc.dataAlignment = (UINT32)*n;
      }
      continue;
    }
    // Starts a new file; the section and file options that follow apply to it until the next
    // --file. The vector keeps command-line order, and the builder receives the files in that
    // order.
    if (arg == "--file" && cur.Next(&a) && cur.Next(&b)) {
      PendingFile file;
      auto type = FileType(b);
      if (!ParseGuid(a.c_str(), &file.fileDesc.name) || !type) return Fail("fv: bad file " + a + " " + b);
      file.fileDesc.type = *type;
      files.push_back(std::move(file));
      continue;
    }
    // Before the first --file these two options skip this branch and end as a bad argument, which
    // keeps files.back() from being called on an empty vector.
    if ((arg == "--checksum" || arg == "--lzma") && !files.empty()) {
      (arg == "--checksum" ? files.back().fileDesc.fileChecksum : files.back().lzma) = true;
      continue;
    }
    if ((arg == "--pe32" || arg == "--raw" || arg == "--fv-image") && cur.Next(&a)) {
      auto data = ReadFile(a);
      if (!data) return Fail("fv: cannot read " + a);
      Bytes s = arg == "--pe32" ? MakePe32Section(*data) : arg == "--raw" ? MakeRawSection(*data) : MakeFvImageSection(*data);
      // A raw file holds its bytes without a section header.
      if (arg == "--raw" && !files.empty() && files.back().fileDesc.type == EFI_FV_FILETYPE_RAW) {
        // Adds to what the file already holds, so repeated --raw inputs accumulate in command-line
        // order.
        Append(files.back().fileDesc.data, *data);
        continue;
      }
      if (!section(s)) return Fail("fv: " + arg + " before --file");
      continue;
    }
    if (arg == "--freeform" && cur.Next(&a) && cur.Next(&b)) {
      EFI_GUID g;
      auto data = ReadFile(b);
      if (!ParseGuid(a.c_str(), &g) || !data) return Fail("fv: bad freeform section " + a + " " + b);
      if (!section(MakeFreeformSection(g, *data))) return Fail("fv: --freeform before --file");
      continue;
    }
    if (arg == "--ui" && cur.Next(&a)) {
      if (!section(MakeUserInterfaceSection(Utf8ToUtf16(a)))) return Fail("fv: --ui before --file");
      continue;
    }
    return Fail("fv: bad argument " + arg);
  }
  if (out.empty()) return Fail("fv: -o is required");
  FvBuilder builder(options);
  for (PendingFile &file : files) {
    if (!FinishFile(file, builder)) return Fail("fv: LZMA compression failed");
  }
  auto volume = builder.Build();
  if (!volume) return Fail("fv: the files do not fit or an alignment is not encodable");
  return WriteFile(out, *volume) ? 0 : Fail("cannot write " + out);
}

int CapsuleCommand(const Args &args) {
  ArgCursor cur(args);
  std::string out, imagePath, arg, a;
  UINT64 offset = 0x1000;
  while (cur.Next(&arg)) {
    if (arg == "-o" && cur.Next(&out)) continue;
    if (arg == "--offset" && cur.Next(&a)) {
      auto n = ParseNumber(a);
      if (!n) return Fail("capsule: bad offset " + a);
      offset = *n;
      continue;
    }
    // The first argument without a leading dash is the image path; a second one finds imagePath
    // set and is reported as a bad argument.
    if (imagePath.empty() && arg[0] != '-') {
      imagePath = arg;
      continue;
    }
    return Fail("capsule: bad argument " + arg);
  }
  auto image = ReadFile(imagePath);
  if (out.empty() || !image) return Fail("capsule: -o and a readable IMAGE are required");
  // The upper limit is tested before the cast, since 0x100001000 would otherwise turn into 0x1000.
  // The lower limit is left to BuildImageCapsule, whose nullopt shares the message below.
  auto capsule = offset <= 0xFFFF ? BuildImageCapsule(*image, (UINT32)offset) : std::nullopt;
  if (!capsule) return Fail("capsule: the offset must lie between the header and 0xFFFF");
  return WriteFile(out, *capsule) ? 0 : Fail("cannot write " + out);
}

int NvarCommand(const Args &args) {
  ArgCursor cur(args);
  std::string out, arg, name, guid, path;
  NvarStoreBuilder builder;
  while (cur.Next(&arg)) {
    if (arg == "-o" && cur.Next(&out)) continue;
    // Takes three values; with fewer left, the chain stops partway and --var is reported as a bad
    // argument.
    if (arg == "--var" && cur.Next(&name) && cur.Next(&guid) && cur.Next(&path)) {
      NvarVariable v;
      auto data = ReadFile(path);
      if (!ParseGuid(guid.c_str(), &v.guid) || !data) return Fail("nvar: bad variable " + name);
      v.name = Utf8ToUtf16(name);
      v.data = std::move(*data);
      builder.Add(std::move(v));
      continue;
    }
    return Fail("nvar: bad argument " + arg);
  }
  if (out.empty()) return Fail("nvar: -o is required");
  auto store = builder.Build();
  if (!store) return Fail("nvar: a record is too large");
  return WriteFile(out, *store) ? 0 : Fail("cannot write " + out);
}

int UpdateImageCommand(const Args &args) {
  ArgCursor cur(args);
  UpdateImageSpec plan;
  std::string out, arg, a, b, keyPath, certPath, driverPath;
  while (cur.Next(&arg)) {
    // A reference, so the options below write straight into plan.identity.
    FlashIdentitySpec &id = plan.identity;
    if (arg == "-o" && cur.Next(&out)) continue;
    if (arg == "--model" && cur.Next(&id.modelName)) continue;
    if (arg == "--version" && cur.Next(&id.versionPart1) && cur.Next(&id.versionPart2)) continue;
    if (arg == "--date" && cur.Next(&id.releaseDate)) continue;
    if (arg == "--entry" && cur.Next(&plan.driverEntry)) continue;
    if (arg == "--driver" && cur.Next(&driverPath)) continue;
    if (arg == "--sign-key" && cur.Next(&keyPath)) continue;
    if (arg == "--sign-cert" && cur.Next(&certPath)) continue;
    if (arg == "--fail-write" && cur.Next(&id.failText)) {
      // Giving the text also sets the switch, so no separate option is needed to turn it on.
      id.switches |= kFlashFailWrite;
      continue;
    }
    if ((arg == "--offset" || arg == "--steps") && cur.Next(&a)) {
      auto n = ParseNumber(a);
      if (!n || *n > 0xFFFFFFFFu) return Fail("update-image: bad number " + a);
      (arg == "--offset" ? plan.capsuleOffset : id.writeSteps) = (UINT32)*n;
      continue;
    }
    // Options without a value. --lzma and --lzma-guided set the same field, so the later one wins.
    if (arg == "--refuse-check") id.switches |= kFlashRefuseCheck;
    else if (arg == "--lzma") plan.packing = DriverPacking::LzmaCompression;
    else if (arg == "--lzma-guided") plan.packing = DriverPacking::LzmaGuided;
    else if (arg == "--fv-image") plan.inFvImage = true;
    else if (arg == "--capsule") plan.capsuleHeader = true;
    else return Fail("update-image: bad argument " + arg);
  }
  // The second version part is not tested, so an empty PART2 is accepted, though --version still
  // needs both values to be present.
  if (out.empty() || plan.identity.modelName.empty() || plan.identity.versionPart1.empty() ||
      plan.identity.releaseDate.empty()) {
    return Fail("update-image: -o, --model, --version and --date are required");
  }
  if (!driverPath.empty()) {
    auto driver = ReadFile(driverPath);
    if (!driver) return Fail("update-image: cannot read " + driverPath);
    plan.driverImage = std::move(*driver);
  }
  if (keyPath.empty() != certPath.empty()) return Fail("update-image: --sign-key and --sign-cert go together");
  if (!keyPath.empty()) {
    auto keyPem = ReadFile(keyPath);
    auto cert = ReadFile(certPath);
    if (!keyPem || !cert) return Fail("update-image: cannot read " + keyPath + " or " + certPath);
    plan.signingKey = ReadSigningKey(*keyPem, *cert);
    if (!plan.signingKey) return Fail("update-image: no signing key in " + keyPath + " and " + certPath);
  }
  auto image = BuildUpdateImage(plan);
  if (!image) return Fail("update-image: a text is too long, the key is bad or the offset is out of range");
  return WriteFile(out, *image) ? 0 : Fail("cannot write " + out);
}

int ZipCommand(const Args &args) {
  ArgCursor cur(args);
  ZipEntryPlan entry;
  std::string out, in, arg, a;
  while (cur.Next(&arg)) {
    if (arg == "-o" && cur.Next(&out)) continue;
    if (arg == "--name" && cur.Next(&entry.name)) continue;
    // From here the tests form one else-if chain, so no continue is needed. A --level without its
    // value reaches the last branch and is reported.
    if (arg == "--store") entry.method = ZipMethod::Stored;
    else if (arg == "--level" && cur.Next(&a)) {
      auto n = ParseNumber(a);
      // Levels 0 to 9 pass; the check precedes the cast to int, so a huge number cannot wrap into
      // the range.
      if (!n || *n > 9) return Fail("zip: bad level " + a);
      entry.level = (int)*n;
    } else if (in.empty() && !arg.empty() && arg[0] != '-') in = arg;
    else return Fail("zip: bad argument " + arg);
  }
  if (out.empty() || entry.name.empty() || in.empty()) return Fail("zip: -o, --name and an input file are required");
  auto data = ReadFile(in);
  if (!data) return Fail("zip: cannot read " + in);
  auto archive = BuildZip(entry, *data);
  if (!archive) return Fail("zip: the name or the file is too long for a ZIP without ZIP64");
  return WriteFile(out, *archive) ? 0 : Fail("cannot write " + out);
}

}  // namespace vexo::fwbuild::tool
