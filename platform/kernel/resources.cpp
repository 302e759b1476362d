// Resources compiled into modules: string tables for now.
#include <win16/kernel.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <utility>

namespace {

std::map<std::pair<uint16_t, UINT>, const char*>& StringTables() {
  static std::map<std::pair<uint16_t, UINT>, const char*> tables;
  return tables;
}

}  // namespace

void KernelRegisterStringTable(HINSTANCE module, const StringResource* entries, size_t count) {
  for (size_t i = 0; i < count; ++i) StringTables()[{module.value, entries[i].id}] = entries[i].text;
}

int LoadString(HINSTANCE module, UINT id, LPSTR buffer, int size) {
  if (!buffer || size <= 0) return 0;
  auto it = StringTables().find({module.value, id});
  if (it == StringTables().end()) {
    buffer[0] = '\0';
    return 0;
  }
  size_t n = std::min(std::strlen(it->second), static_cast<size_t>(size - 1));
  std::memcpy(buffer, it->second, n);
  buffer[n] = '\0';
  return static_cast<int>(n);
}
