// The drawings the handler's client tests load, made by the program's own
// saver: each is saved to memory as the OLE Native data is (guides and the
// object handler's metafile, every object) and written to the drawings
// folder of the build. The client tests run after this one.
#include <cstdio>
#include <fstream>
#include <string>

#include "model/drawfile.h"
#include "object_fixture.h"
#include "render/device.h"

namespace {

Object FilledRect(Coord x0, Coord y0, Coord x1, Coord y1, COLORREF fill) {
  Object o;
  o.Subpath(x0, x1, y0, y1).Add(LineStyle(FK_NONE)).Add(SolidFill(fill)).Rect(x0, y0, x1, y1);
  return o;
}

class HandlerDrawings : public RenderTest {
 protected:
  void SetUp() override {
    RenderTest::SetUp();
    PrintSettings print = CurrentPrintSettings;
    print.pageWidth = 9792;
    print.pageHeight = 12672;
    print.selectedOnly = 0;
    SetPrintSettings(print);
    InstallFileRenditions();
  }
  void TearDown() override {
    FreeDeviceRenderBlocks();
    RenderTest::TearDown();
  }
  // The drawing as Native data, written to the file of that name.
  void Save(const std::string& name) {
    ListRequest rq{};
    rq.owner = ListDocumentId;
    rq.firstList = 0;
    rq.lastList = 253;
    rq.filter = DF_GUIDES | DF_METAFILE;
    rq.flags = 0x07;
    ASSERT_EQ(ListMgr(LM_SAVE_MEMORY, &rq), 0);
    ASSERT_TRUE(rq.memory);
    const char* p = static_cast<const char*>(GlobalLock(rq.memory));
    std::ofstream out(std::string(KWZ_HANDLER_DRAWINGS) + "/" + name, std::ios::binary);
    out.write(p, std::streamsize(GlobalSize(rq.memory)));
    GlobalUnlock(rq.memory);
    GlobalFree(rq.memory);
    ASSERT_TRUE(out.good()) << name;
  }
};

TEST_F(HandlerDrawings, AnInchByHalfAnInch) {
  Object o = FilledRect(0, 0, 1151, 575, kRed);
  AppendToLayer(o);
  Save("inch.kwz");
}

TEST_F(HandlerDrawings, APageWideBand) {
  Object o = FilledRect(0, 0, 15999, 7999, kBlack);
  AppendToLayer(o);
  Save("band.kwz");
}

}  // namespace
