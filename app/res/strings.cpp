/*
 * Registers the program's captions, error messages and default layer name under AppInstance, so
 * that they can be loaded by id as string resources.
 */
#include "app/res/strings.h"

#include <iterator>

HINSTANCE AppInstance(0x0100);

namespace {

// A row added here is registered without any other change, since the count is taken from the array
// itself.
const StringResource kStrings[] = {
    {IDS_PROGRAM_TITLE, "Orlavan Vexo"},
    {IDS_CAP_MEMORY_MANAGER, "Memory manager"},
    {IDS_CAP_DRAWING_FILE, "Orlavan Vexo file"},
    {IDS_CAP_LAYER, "Layer"},
    {IDS_CAP_FONT, "Font"},
    {IDS_CAP_EDIT_POINT, "Edit point or segment"},
    {IDS_CAP_MODIFYING, "Modifying"},
    {IDS_OUT_OF_MEMORY, "Out of memory."},
    {IDS_ERROR_READING_FILE, "Error reading file."},
    {IDS_ERROR_WRITING_FILE, "Error writing file."},
    {IDS_ERROR_CREATING_FILE, "Error creating file."},
    {IDS_DISK_FILE_ERROR, "Disk file error: open or read or write."},
    {IDS_INTERNAL_MEMORY_ERROR, "Internal memory error."},
    {IDS_TOO_MANY_POINTS, "This action would exceed the maximum\nnumber of points for a path."},
    {IDS_FILE_PROTECTED, "Path or file protected or in use.\nTry later or open a copy"},
    {IDS_DISK_FULL, "Insufficient disk space."},
    {IDS_UNNAMED_LAYER, "Unnamed layer"},
};

// Set by the first RegisterProgramStrings call; later calls then return without registering the
// table twice.
bool registered = false;

}  // namespace

void RegisterProgramStrings() {
  if (registered) return;
  KernelRegisterStringTable(AppInstance, kStrings, std::size(kStrings));
  registered = true;
}
