# The textures of the sample tree's materials, written by tools/mktga: the
# stone of the levels' walls, floors and ceilings, the crates' boards, and the
# torch's fire and smoke and the spell's beam, pale so that particle colours tint them,
# the barrels' staves and the marks a burst and an arrow leave, the clothes, skin
# and blades of the sample's people, the blood of wounds (pale too) and the
# flesh of gibs, the dark red glass of a vial of blood and the leather of a
# bag of coins; the hair of Anna's and Brother Ivo's heads in the status bar
# and their flat portraits (the pictures named like their head models); the
# faint sheen that slides down the crypt's wet stone and the runes that glow
# in the niche's stone (black adds nothing: only the light parts show).
set(material_outputs)
foreach(texture "stone;64;16;FF9A9484;FF7C766A" "crate;32;8;FFB07A40;FF8A5A2C" "fire;8;4;FFFFFFFF;FFFFF0D0"
             "smoke;8;4;C0FFFFFF;A0F0F0F0" "beam;8;4;FFFFFFFF;FFD0E0FF" "barrel;32;8;FF8A4A24;FF5E3218"
             "scorch;16;4;C0181410;A0302820" "arrowmark;8;4;FF2A2620;FF403A30"
             "annacloth;16;4;FF8E1C24;FF701620" "brigandcloth;16;4;FF2E8A36;FF24702B" "skin;8;4;FFE0B090;FFD4A484"
             "ivocloth;16;4;FF38406E;FF2C3258" "townscloth;16;4;FFA08A5C;FF85704A"
             "townsmancloth;16;4;FF7A2E8C;FF62246F"
             "steel;8;4;FFD8DCE4;FFB0B4BC" "blood;8;4;FFFFFFFF;FFF0E0E0" "flesh;8;4;FF8A2018;FF6A1410"
             "vial;8;4;FF8A1018;FF5C0A10" "goldbag;8;4;FFB08A3C;FF8C6A2A"
             "hair;8;4;FF3A2418;FF2E1C12" "annahead;64;16;FFC89878;FFB08060"
             "ivohair;8;4;FF8C8680;FF76706A" "ivohead;64;16;FF9A6E54;FF845A42"
             "wetsheen;32;4;FF000000;FF1C2A3C" "runes;64;16;FF000000;FF3A6CD0")
  list(GET texture 0 name)
  list(GET texture 1 size)
  list(GET texture 2 cell)
  list(GET texture 3 c1)
  list(GET texture 4 c2)
  set(out ${CORVANE_GAMEDATA}/Materials/${name}.tga)
  add_custom_command(OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CORVANE_GAMEDATA}/Materials
    COMMAND mktga checker ${size} ${size} ${cell} ${c1} ${c2} ${out}
    DEPENDS mktga VERBATIM)
  list(APPEND material_outputs ${out})
endforeach()
# The world effects' own materials, so none of them falls back to the
# magenta "dflt": round spots for the light pools a light throws on the walls
# and floor (added), the blob and silhouette shadows (darkening), the lens
# flare twinkles (added) and the walk-target marker (blended by its alpha);
# plain black and white for the camera's fade and flash, the white flash of
# the shell a model takes when it becomes controlled or talks, and black for
# a wall without a material.
function(corvane_effect_texture name)
  set(out ${CORVANE_GAMEDATA}/Materials/${name}.tga)
  add_custom_command(OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CORVANE_GAMEDATA}/Materials
    COMMAND mktga ${ARGN} ${out}
    DEPENDS mktga VERBATIM)
  set(material_outputs ${material_outputs} ${out} PARENT_SCOPE)
endfunction()
corvane_effect_texture(lightblob radial 64 64 FFFFFFFF FF000000)
corvane_effect_texture(shadowblob radial 64 64 FF808080 FF000000)
corvane_effect_texture(silshadow radial 64 64 FF808080 FF000000)
corvane_effect_texture(lensflare_object radial 32 32 FFFFFFFF FF000000)
corvane_effect_texture(walktarget radial 32 32 FFFFFFFF 00FFFFFF)
corvane_effect_texture(fade checker 8 8 8 FF000000 FF000000)
corvane_effect_texture(whiteFlash checker 8 8 8 FFFFFFFF FFFFFFFF)
corvane_effect_texture(shellSprite_white checker 8 8 8 FFFFFFFF FFFFFFFF)
corvane_effect_texture(black checker 8 8 8 FF000000 FF000000)
add_custom_target(corvane_data_materials DEPENDS ${material_outputs})
add_dependencies(corvane_data corvane_data_materials)
