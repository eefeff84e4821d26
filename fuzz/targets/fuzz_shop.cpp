// Shop lists (the "Stores" folder): the text is read as a keeper's wares with
// a few item templates and a treasure class known, and the shop is filled;
// every ware names a known template or a treasure class in range. The shops
// are saved and read back (the same wares must come back), and the input is
// also read as a saved shops section; then everything is freed.

#include <cstring>
#include <string>
#include <vector>

#include "Game/RPG/rpgBuySell.h"
#include "base/stdBytes.h"
#include "fuzzTarget.h"
#include "itemFuzzWorld.h"
#include "support/kotWriter.h"
#include "support/kttWriter.h"

namespace {

std::vector<uint8_t> g_templates;
std::string g_treasure;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    KotWriter w;
    w.Add("keeper").modifiers.push_back(kotWriter_Make("type", "0"));
    KotTemplate& blade = w.Add("blade");
    blade.modifiers.push_back(kotWriter_Make("type", "5"));
    blade.modifiers.push_back(kotWriter_Make("ITEM_BASECOST", "40"));
    KotTemplate& lantern = w.Add("lantern");
    lantern.modifiers.push_back(kotWriter_Make("type", "1"));
    lantern.modifiers.push_back(kotWriter_Make("ITEM_BASECOST", "10"));
    KotTemplate& ring = w.Add("ring");
    ring.modifiers.push_back(kotWriter_Make("type", "1"));
    ring.modifiers.push_back(kotWriter_Make("ITEM_BASECOST", "100"));
    g_templates = w.Build();
    KttWriter t;
    t.Categ("rings", "ring").Class(1).Item("rings", 100);
    g_treasure = t.text;
    return 0;
}

int fuzz_TestOneInput(const uint8_t* data, size_t size)
{
    itemFuzz_Begin(g_templates);
    rpgTreasure_LoadText(g_treasure.data(), g_treasure.size());
    rpgBuySell_Startup();
    GameThing* keeper = gameThing_CreateByName("keeper", 0);
    FUZZ_CHECK(keeper != nullptr);
    FUZZ_CHECK(rpgBuySell_AddFromText("fuzz", reinterpret_cast<const char*>(data), size, keeper, "shop_title", 0,
                                      1.5f, 0.5f, 0, 1, 77) == 1);
    RpgBuySellPlace* shop = rpgBuySell_FindByKeeper(keeper);
    FUZZ_CHECK(shop != nullptr);
    size_t lines = size ? 1 : 0;
    for (size_t i = 0; i < size; ++i) lines += data[i] == '\n';
    FUZZ_CHECK(shop->items.size() <= lines);
    for (const RpgBuySellItem& e : shop->items) {
        FUZZ_CHECK(e.kind == 1 ? e.pTemplate.Get() != nullptr
                               : e.kind == 2 && e.treasureClass > 0 && e.treasureClass < MAX_TREASURECLASSES);
        if (e.pRecord) (void)shop->GetBuyPrice(e.pRecord);
    }
    const size_t wares = shop->items.size();

    StdByteWriter w;
    rpgBuySell_Save(w);
    StdByteReader r(w.Data());
    FUZZ_CHECK(rpgBuySell_Load(r) == 1);
    FUZZ_CHECK(rpgBuySell_Count() == 1 && rpgBuySell_At(0)->items.size() == wares);

    // The input again, as a saved section.
    StdByteReader raw(data, size);
    rpgBuySell_Load(raw);
    rpgBuySell_Shutdown();
    keeper->Delete();
    itemFuzz_End();
    return 0;
}
