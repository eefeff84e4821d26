// Treasure tables (game.ktt): the text is read with a few effects and item
// templates known, every class is picked from a fixed seed and its prototype
// priced, spawned, written as a record and read back (the same price must
// come back); then the tables are freed. The input is also read as a
// prototype record.

#include "Game/Gamelib/gameItem.h"
#include "base/stdBytes.h"
#include "fuzzTarget.h"
#include "itemFuzzWorld.h"
#include "support/kedWriter.h"
#include "support/kotWriter.h"

namespace {

std::vector<uint8_t> g_templates;
std::string g_effects;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    KotWriter w;
    KotTemplate& ring = w.Add("ring");
    ring.modifiers.push_back(kotWriter_Make("type", "1"));
    ring.modifiers.push_back(kotWriter_Make("item_flags", "0x81"));
    KotTemplate& blade = w.Add("blade");
    blade.modifiers.push_back(kotWriter_Make("type", "5"));
    blade.modifiers.push_back(kotWriter_Make("ITEM_EFFECTNAME0", "ef_might"));
    w.Add("rock").modifiers.push_back(kotWriter_Make("type", "2"));
    g_templates = w.Build();
    KedWriter k;
    k.Add({"ef_might", "none", 0, "none", 3, 0, 5, 0, 0, 10, 0, {1, 2, 3, 4, 5, 6}});
    k.Add({"ef_luck", "none", 0, "none", 3, 4, 5, 0x22, 1000, 100, 3, {0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f}});
    g_effects = k.text;
    return 0;
}

int fuzz_TestOneInput(const uint8_t* data, size_t size)
{
    itemFuzz_Begin(g_templates);
    rpgEffects_LoadText(g_effects.data(), g_effects.size());
    rpgTreasure_LoadText(reinterpret_cast<const char*>(data), size);
    for (uint32_t c = 0; c < MAX_TREASURECLASSES; ++c) {
        if (!rpgTreasure_ClassItemCount(c)) continue;
        RpgTreasureProto* p = rpgTreasure_PickProto(c, c & 1, 1, c * 2654435761u);
        if (!p) continue;
        const uint32_t price = p->GetPrice();
        StdByteWriter w;
        p->Save(w);
        RpgTreasureProto q;
        StdByteReader r(w.Data());
        FUZZ_CHECK(q.Load(r) == 1);
        FUZZ_CHECK(q.GetPrice() == price);
        if (GameItem* item = p->Spawn()) item->Delete();
        delete p;
    }
    RpgTreasureProto raw;
    StdByteReader rr(data, size);
    raw.Load(rr);
    itemFuzz_End();
    return 0;
}
