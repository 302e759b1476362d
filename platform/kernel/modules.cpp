// Modules: the program, the platform's built-in libraries and libraries
// loaded from files with dlopen.
//
// A module answers GetProcAddress from its own export table only (the C
// function KwzModuleExports of a library file, the registered entries of a
// built-in module or of the program), so two modules exporting the same name
// never see each other's entry.
#include <win16/kernel.h>

#include "kernel/builtins.h"
#include "kernel/paths.h"

#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

enum class ModuleKind { kBuiltin, kProgram, kLibrary };

struct Module {
  uint16_t handle = 0;
  std::string name;  // upper case
  std::string path;
  ModuleKind kind = ModuleKind::kLibrary;
  std::vector<KwzExport> exports;
  void* library = nullptr;
  int usage = 0;
  bool resident = false;
  void (*init)(HINSTANCE) = nullptr;  // built-in modules: runs on the first load
};

// Win16 answers errors of LoadLibrary with values below 32.
constexpr uint16_t kFileNotFound = 2;
constexpr uint16_t kPathNotFound = 3;
constexpr uint16_t kNotALibrary = 11;

uint16_t g_nextHandle = 0x0100;

std::string PlatformPath() {
  Dl_info info;
  if (dladdr(reinterpret_cast<void*>(&PlatformPath), &info) && info.dli_fname) return info.dli_fname;
  return "libplatform.so";
}

std::string Upper(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  return s;
}

std::string Lower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  return s;
}

// The module name of a file name: its last component without extension.
std::string ModuleNameOf(const std::string& fileName) {
  std::string base = kernel::BaseName(fileName);
  return Upper(base.substr(0, base.find('.')));
}

Module* Register(const std::string& name, ModuleKind kind, bool resident);

// The platform's own libraries (kernel/builtins.h), known by name before
// any file, with the entries and start-up they lend.
std::vector<Module>& Modules() {
  static std::vector<Module> modules;
  static bool seeded = false;
  if (!seeded) {
    seeded = true;
    const kernel::BuiltinLibrary libraries[] = {ctl3d::Library(), muscroll::Library(), atm::Library(),
                                                print::PostScriptLibrary(), print::RasterLibrary()};
    for (const kernel::BuiltinLibrary& lib : libraries) {
      Module m;
      m.handle = g_nextHandle;
      g_nextHandle += 8;
      m.name = lib.name;
      m.path = PlatformPath();
      m.kind = ModuleKind::kBuiltin;
      if (lib.entries) m.exports.assign(lib.entries, lib.entries + lib.count);
      m.init = lib.init;
      m.resident = lib.resident;
      modules.push_back(m);
    }
  }
  return modules;
}

Module* ByHandle(HINSTANCE h) {
  for (Module& m : Modules())
    if (m.handle == h.value) return &m;
  return nullptr;
}

Module* ByName(const std::string& name) {
  for (Module& m : Modules())
    if (m.name == name) return &m;
  return nullptr;
}

Module* Register(const std::string& name, ModuleKind kind, bool resident) {
  Module* m = ByName(name);
  if (!m) {
    Modules().emplace_back();
    m = &Modules().back();
    m->handle = g_nextHandle;
    g_nextHandle = static_cast<uint16_t>(g_nextHandle + 8);
    if (g_nextHandle < 0x0100) g_nextHandle = 0x0100;
    m->name = name;
    m->kind = kind;
  }
  m->resident = resident;
  return m;
}

void AddExports(Module* m, const KwzExport* entries, UINT count) {
  if (entries) m->exports.insert(m->exports.end(), entries, entries + count);
}

bool IsRegularFile(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool SameFile(const std::string& a, const std::string& b) {
  struct stat x, y;
  return stat(a.c_str(), &x) == 0 && stat(b.c_str(), &y) == 0 && x.st_dev == y.st_dev && x.st_ino == y.st_ino;
}

// The host file of a library name: the name itself, then NAME.so and
// libname.so beside it, in the given directory or, for a bare name, in the
// current, Windows, system and program directories.
std::string FindLibraryFile(std::string name, uint16_t* error) {
  std::string base = kernel::BaseName(name);
  if (base.find('.') == std::string::npos) name += ".DLL";
  base = kernel::BaseName(name);
  std::string stem = base.substr(0, base.rfind('.'));
  std::vector<std::string> dirs;
  if (kernel::HasDirectory(name)) {
    std::string dir = name.substr(0, name.size() - base.size());
    dirs.push_back(dir.empty() ? "/" : dir);
  } else {
    dirs = {".", kernel::WindowsDirectory(), kernel::SystemDirectory(), kernel::ProgramDirectory()};
  }
  bool anyDirectory = false;
  for (const std::string& dir : dirs) {
    struct stat st;
    std::string hostDir = kernel::FullHostPath(dir);
    if (stat(hostDir.c_str(), &st) != 0) continue;
    anyDirectory = true;
    for (const std::string& file : {base, stem + ".so", "lib" + Lower(stem) + ".so"}) {
      std::string p = kernel::FullHostPath(hostDir + "/" + file);
      if (IsRegularFile(p)) return p;
    }
  }
  *error = anyDirectory ? kFileNotFound : kPathNotFound;
  return "";
}

HINSTANCE Use(Module* m) {
  ++m->usage;
  return HINSTANCE(m->handle);
}

}  // namespace

HINSTANCE KernelRegisterBuiltinModule(LPCSTR name, const KwzExport* entries, UINT count, BOOL resident) {
  if (!name || !*name) return HINSTANCE();
  Module* m = Register(ModuleNameOf(name), ModuleKind::kBuiltin, resident != 0);
  if (m->path.empty()) m->path = PlatformPath();
  AddExports(m, entries, count);
  return HINSTANCE(m->handle);
}

HINSTANCE KernelRegisterProgramModule(LPCSTR name, const KwzExport* entries, UINT count) {
  if (!name || !*name) return HINSTANCE();
  Module* m = Register(ModuleNameOf(name), ModuleKind::kProgram, true);
  char buf[4096];
  ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  m->path = n > 0 ? std::string(buf, static_cast<size_t>(n)) : name;
  m->exports.clear();
  AddExports(m, entries, count);
  return HINSTANCE(m->handle);
}

HINSTANCE LoadLibrary(LPCSTR name) {
  if (!name || !*name) return HINSTANCE(kFileNotFound);
  // A module already known by that name is used again, as Windows does.
  if (Module* m = ByName(ModuleNameOf(name))) {
    if (m->usage == 0 && m->init) {
      // The start-up may load other modules, which can move this record.
      HINSTANCE handle(m->handle);
      m->init(handle);
      m = ByHandle(handle);
      if (!m) return HINSTANCE(kNotALibrary);
    }
    return Use(m);
  }
  uint16_t error = 0;
  std::string path = FindLibraryFile(kernel::HostNameFromAnsi(name), &error);
  if (path.empty()) return HINSTANCE(error);
  void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!library) {
    OutputDebugString(("LoadLibrary: " + std::string(dlerror()) + "\n").c_str());
    return HINSTANCE(kNotALibrary);
  }
  // The table must be the library's own, not one of a library it depends on.
  void* symbol = dlsym(library, KWZ_MODULE_EXPORTS_SYMBOL);
  Dl_info info;
  const KwzExportTable* table = nullptr;
  if (symbol && dladdr(symbol, &info) && info.dli_fname && SameFile(info.dli_fname, path))
    table = reinterpret_cast<KwzModuleExportsProc>(symbol)();
  if (!table) {
    dlclose(library);
    return HINSTANCE(kNotALibrary);
  }
  std::string moduleName = table->moduleName && *table->moduleName ? Upper(table->moduleName) : ModuleNameOf(path);
  if (Module* m = ByName(moduleName)) {
    dlclose(library);
    return Use(m);
  }
  Module* m = Register(moduleName, ModuleKind::kLibrary, false);
  m->path = path;
  m->library = library;
  AddExports(m, table->entries, table->count);
  return Use(m);
}

void FreeLibrary(HINSTANCE module) {
  Module* m = ByHandle(module);
  if (!m || m->usage == 0) return;
  if (--m->usage > 0 || m->kind != ModuleKind::kLibrary) return;
  dlclose(m->library);
  Modules().erase(Modules().begin() + (m - Modules().data()));
}

FARPROC GetProcAddress(HINSTANCE module, LPCSTR nameOrOrdinal) {
  Module* m = ByHandle(module);
  if (!m || !nameOrOrdinal) return nullptr;
  if (IS_INTRESOURCE(nameOrOrdinal)) {
    auto ordinal = static_cast<WORD>(reinterpret_cast<uintptr_t>(nameOrOrdinal));
    for (const KwzExport& e : m->exports)
      if (ordinal != 0 && e.ordinal == ordinal) return e.proc;
    return nullptr;
  }
  for (const KwzExport& e : m->exports)
    if (e.name && kernel::SameNameIgnoringCase(e.name, nameOrOrdinal)) return e.proc;
  return nullptr;
}

HMODULE GetModuleHandle(LPCSTR moduleName) {
  if (!moduleName) {
    for (const Module& m : Modules())
      if (m.kind == ModuleKind::kProgram) return HMODULE(m.handle);
    return HMODULE();
  }
  Module* m = ByName(ModuleNameOf(moduleName));
  if (!m || (m->usage == 0 && !m->resident)) return HMODULE();
  return HMODULE(m->handle);
}

int GetModuleFileName(HINSTANCE module, LPSTR buffer, int size) {
  if (!buffer || size <= 0) return 0;
  buffer[0] = '\0';
  Module* m = ByHandle(module);
  if (!m) return 0;
  // In ANSI, as the file calls take it (as the host spells it where ANSI
  // cannot). A path that does not fit is refused rather than cut to another
  // name.
  std::string path;
  if (!kernel::AnsiNameFromHost(m->path, &path)) path = m->path;
  if (path.size() + 1 > static_cast<size_t>(size)) return 0;
  std::memcpy(buffer, path.c_str(), path.size() + 1);
  return static_cast<int>(path.size());
}

int GetModuleUsage(HINSTANCE module) {
  Module* m = ByHandle(module);
  return m ? m->usage : 0;
}

namespace {
// The procedure instances made and not yet freed, for the test hook.
std::map<FARPROC, unsigned>& ProcInstances() {
  static std::map<FARPROC, unsigned> instances;
  return instances;
}
}  // namespace

// A procedure needs no thunk on this host: the instance is the procedure.
FARPROC MakeProcInstance(FARPROC proc, HINSTANCE) {
  if (proc) ++ProcInstances()[proc];
  return proc;
}
static unsigned g_strayProcFrees = 0;

void FreeProcInstance(FARPROC proc) {
  auto it = ProcInstances().find(proc);
  if (it == ProcInstances().end()) {
    ++g_strayProcFrees;
    return;
  }
  if (--it->second == 0) ProcInstances().erase(it);
}
unsigned KernelTestStrayProcFrees() { return g_strayProcFrees; }
unsigned KernelTestLiveProcInstances() {
  unsigned n = 0;
  for (auto& [proc, count] : ProcInstances()) n += count;
  return n;
}
