# The pictures of the game screens, written by tools/mktga into the folder
# that both the interface's bitmaps and its materials are found in: the
# status bar's panel, portrait frames and bars, the description boxes, and
# the eight mouse cursors, the journal's quest pictures, and the message, input and escape
# boxes' panels and buttons.
set(ui_outputs)
foreach(texture
    "sbPanelLeft;512;128;16;FF4C443A;FF443C32" "sbPanelRight;128;128;16;FF4C443A;FF443C32"
    "sbFrame;64;64;64;FF8A6E48;FF8A6E48" "sbFrameLeader;64;64;64;FFD0B060;FFD0B060"
    "sbBarBack;128;8;8;FF281810;FF281810" "sbHealth;128;8;8;FF30B030;FF30B030" "sbBlood;128;8;8;FFC01818;FFC01818"
    "consoleBar;256;16;8;FF202020;FF1C1C1C" "descSmall;256;32;8;FF30302C;FF2C2C28" "descLarge;256;128;8;FF30302C;FF2C2C28"
    "cursorDefault;32;32;4;FFFFFFFF;FFC0C0C0" "cursorAttack;32;32;4;FFFF4040;FFC02020"
    "cursorPickup;32;32;4;FF40FF40;FF20C020" "cursorTalk;32;32;4;FF4080FF;FF2050C0"
    "cursorNegative;32;32;4;FFFF0000;FF000000" "cursorSelect;32;32;4;FFFFFF40;FFC0C020"
    "cursorScroll;32;32;4;FFFF80FF;FFC040C0" "cursorTarget;32;32;4;FF40FFFF;FF20C0C0"
    "questCrypt;32;32;8;FF605040;FF403020" "questStep;32;32;8;FF506040;FF304020"
    "dlgPanel;256;128;16;FF3A3A44;FF32323C" "dlgEdit;256;16;8;FF181818;FF141414"
    "dlgOk;64;16;8;FF407040;FF305830" "dlgCancel;64;16;8;FF704040;FF583030"
    "emPanel;256;256;16;FF3A3A44;FF32323C" "emButton;128;16;8;FF605848;FF504838"
    "emButtonGrey;128;16;8;FF404040;FF383838")
  list(GET texture 0 name)
  list(GET texture 1 w)
  list(GET texture 2 h)
  list(GET texture 3 cell)
  list(GET texture 4 c1)
  list(GET texture 5 c2)
  set(out ${CORVANE_GAMEDATA}/Ui/Materials/${name}.tga)
  add_custom_command(OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CORVANE_GAMEDATA}/Ui/Materials
    COMMAND mktga checker ${w} ${h} ${cell} ${c1} ${c2} ${out}
    DEPENDS mktga VERBATIM)
  list(APPEND ui_outputs ${out})
endforeach()
add_custom_target(corvane_data_ui DEPENDS ${ui_outputs})
add_dependencies(corvane_data corvane_data_ui)
