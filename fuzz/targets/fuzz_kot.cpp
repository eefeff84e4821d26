// .kot template files from memory: the index and every modifier list are
// read, each template is looked up by name and its values read every way;
// the file is written again by the writer and must read back the same.

#include <cstring>
#include <vector>

#include "Gameutil/gameutilTemplate.h"
#include "fuzzTarget.h"
#include "support/kotWriter.h"

int fuzz_TestOneInput(const uint8_t* data, size_t size)
{
    gameutilTemplate_Startup();
    GameTemplateFile* f = gameutilTemplate_LoadBuffer("fuzz", data, size);
    if (f) {
        KotWriter again;
        for (uint32_t i = 0; i < f->numTemplates; ++i) {
            const GameTemplate& t = f->aTemplates[i];
            FUZZ_CHECK(gameutilTemplate_Find(t.name) != nullptr);
            KotTemplate& out = again.Add(t.name);
            for (uint32_t k = 0; k < t.numModifiers; ++k) {
                const GameTemplateModifier& m = t.aModifiers[k];
                char text[GAMETEMPLATE_NAMELEN];
                m.StringValue(text);
                (void)m.FloatAt(7);
                (void)m.IntValue();
                FUZZ_CHECK(t.GetModifier(m.id) != nullptr);
                KotModifier km;
                km.id = m.id;
                std::memcpy(km.value, m.value, sizeof km.value);
                out.modifiers.push_back(km);
            }
        }
        std::vector<uint8_t> bytes = again.Build();
        GameTemplateFile* back = gameutilTemplate_LoadBuffer("again", bytes.data(), bytes.size());
        FUZZ_CHECK(back != nullptr && back->numTemplates == f->numTemplates);
        for (uint32_t i = 0; i < f->numTemplates; ++i) {
            const GameTemplate& a = f->aTemplates[i];
            const GameTemplate& b = back->aTemplates[i];
            FUZZ_CHECK(std::strcmp(a.name, b.name) == 0 && a.numModifiers == b.numModifiers);
            for (uint32_t k = 0; k < a.numModifiers; ++k) {
                FUZZ_CHECK(a.aModifiers[k].id == b.aModifiers[k].id);
                FUZZ_CHECK(std::memcmp(a.aModifiers[k].value, b.aModifiers[k].value, 32) == 0);
            }
        }
        FUZZ_CHECK(gameutilTemplate_UnloadFile("again") == 1);
        FUZZ_CHECK(gameutilTemplate_UnloadFile("fuzz") == 1);
    }
    gameutilTemplate_Shutdown();
    return 0;
}
