// The umbrella header of our Windows 3.1 layer.
#pragma once

#include <win16/types.h>
#include <win16/kernel.h>
#include <win16/gdi.h>
#include <win16/user.h>
#include <win16/commdlg.h>
#include <win16/print.h>
#include <win16/shell.h>
#include <win16/ole1.h>
