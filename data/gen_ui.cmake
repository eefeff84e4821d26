# The pictures of the game screens, written by tools/mktga into the folder
# that both the interface's bitmaps and its materials are found in: the
# status bar's panel, portrait frames and bars, the description boxes, the
# journal's panel and quest pictures, the conversation
# pane's, the reading box's and the feed bar's panels, the effects' icons, the subtitles' clear ground, and the message, input and escape
# boxes' panels and buttons; the panels, fields, check boxes and map markers of the
# front-end and option screens and the black margins around them; the discipline and shop panes' panels, tabs and arrows;
# the alternate skin's panels.
set(ui_outputs)
foreach(texture
    "sbPanelLeft;512;128;16;FF4C443A;FF443C32" "sbPanelRight;128;128;16;FF4C443A;FF443C32"
    "sbFrame;64;64;64;FF8A6E48;FF8A6E48" "sbFrameLeader;64;64;64;FFD0B060;FFD0B060"
    "sbBarBack;128;8;8;FF1C1C1C;FF1C1C1C" "sbHealth;128;8;8;FF30B030;FF30B030" "sbBlood;128;8;8;FFC01818;FFC01818"
    "consoleBar;512;32;8;FF202020;FF1C1C1C" "consoleBarEnd;128;32;8;FF202020;FF1C1C1C" "descSmall;256;32;8;FF30302C;FF2C2C28" "descLarge;256;128;8;FF30302C;FF2C2C28"
    "questCrypt;32;32;8;FF605040;FF403020" "questStep;32;32;8;FF506040;FF304020"
    "questPanel;320;364;16;FF2C2620;FF28221C" "convPanel;512;104;16;FF3A3A44;FF32323C"
    "readPanel;448;352;16;FF34302A;FF302C26" "feedPanel;128;16;16;FF201010;FF201010"
    "subtitleBack;512;100;100;00000000;00000000" "efPoison;32;32;8;FF40C040;FF208020" "efArmour;32;32;8;FF90A0B0;FF607080" "efMend;32;32;8;FFC04060;FF802040"
    "dlgPanel;256;128;16;FF3A3A44;FF32323C" "dlgEdit;256;16;8;FF181818;FF141414"
    "emPanel;256;256;16;FF3A3A44;FF32323C" "emButton;128;16;8;FF605848;FF504838"
    "emButtonGrey;128;16;8;FF404040;FF383838"

    "invPanel;512;512;16;FF3A3430;FF36302C" "invGrid;270;128;128;FF1C1814;FF1C1814"
    "invSlotWeapon;54;128;128;FF241E18;FF241E18" "invSlotArm;40;64;64;FF241E18;FF241E18"
    "invSlotHead;54;54;64;FF241E18;FF241E18" "invSlotBody;68;96;96;FF241E18;FF241E18"
    "invSlotNeck;32;32;32;FF241E18;FF241E18" "sbQuickUse;135;32;32;FF1C1814;FF1C1814"
    "vaultPanel;512;512;16;FF34303A;FF302C36" "vaultGrid;270;288;288;FF1C1814;FF1C1814"
    "charPanel;512;512;16;FF3A3430;FF36302C" "charBarBack;96;8;8;FF1C1C1C;FF1C1C1C"
    "charHealthBar;96;8;8;FF30B030;FF30B030" "charBloodBar;96;8;8;FFC01818;FFC01818"
    "charFrenzyBar;96;8;8;FFE08020;FFE08020" "charHumanityBar;96;8;8;FF6080E0;FF6080E0"
    "charManaBar;96;8;8;FF3040E0;FF3040E0" "charFaithBar;96;8;8;FFE0E0E0;FFE0E0E0"
    "advPanel;512;128;16;FF2C2620;FF28221C"
    "icoSword;27;96;96;FFC8C8D0;FFC8C8D0" "icoShortsword;27;32;32;FFA0A0FF;FFA0A0FF"
    "icoBow;54;128;128;FF8B5A2B;FF8B5A2B" "icoArrows;27;32;32;FFE0E040;FFE0E040"
    "icoBloodvial;27;32;32;FFFF40C0;FFFF40C0" "icoGoldbag;27;32;32;FFFFD700;FFFFD700"
    "icoAmulet;27;32;32;FF40C0E0;FF40C0E0"
    "bashIcon;16;16;16;FFB0B0B0;FFB0B0B0" "lethalIcon;16;16;16;FFC03030;FFC03030"
    "aggravatedIcon;16;16;16;FF802080;FF802080" "electricIcon;16;16;16;FF80C0FF;FF80C0FF"
    "fireIcon;16;16;16;FFFF8000;FFFF8000" "sunIcon;16;16;16;FFFFFF80;FFFFFF80"
    "holyIcon;16;16;16;FFFFFFFF;FFFFFFFF" "iceIcon;16;16;16;FFC0FFFF;FFC0FFFF"

    "menuPanelTop;512;256;16;FF2C2620;FF28221C" "menuPanelBottom;512;128;16;FF2C2620;FF28221C"
    "menuMarginSide;64;480;480;FF000000;FF000000" "menuMarginEdge;512;48;48;FF000000;FF000000"
    "creditsBackLeft;512;480;480;FF000000;FF000000" "creditsBackTop;128;416;416;FF000000;FF000000"
    "dialogPanel;512;256;16;FF34302A;FF302C26" "creditsBar;128;64;64;FF2C2620;FF2C2620"
    "checkOff;20;20;20;FF181410;FF181410" "checkOn;20;20;4;FFE0C060;FFB09040"
    "locationIndicator;24;24;24;FFC0A060;FFC0A060" "locationIndicatorOver;24;24;24;FFFFE090;FFFFE090"
    "locationIndicatorURhere;24;24;24;FF40C040;FF40C040" "locationIndicatorURhereOver;24;24;24;FF90FF90;FF90FF90"
    "locationIndicatorHaven;24;24;24;FF4080E0;FF4080E0" "locationIndicatorHavenOver;24;24;24;FF90C0FF;FF90C0FF"
    "locationIndicatorAbyss;24;24;24;FFC03030;FFC03030" "locationIndicatorAbyssOver;24;24;24;FFFF8080;FFFF8080"
    "discBlood;32;32;8;FF803838;FF402020" "clanTolvek;32;32;8;FF604080;FF302040"
    "discMend;32;32;8;FF8050A0;FF402850" "discMend_L;64;64;16;FF8050A0;FF402850"
    "discBolt;32;32;8;FFA07030;FF604018" "discBolt_L;64;64;16;FFA07030;FF604018"
    "discFeed;32;32;8;FF5878A8;FF2C3C54" "discFeed_L;64;64;16;FF5878A8;FF2C3C54"
    "discPanel;512;512;16;FF34302C;FF302C28" "discTabOff;48;40;8;FF403830;FF383028"
    "discTabOn;48;40;8;FFA08850;FF806838" "discArrowLeft;16;40;4;FF807060;FF605040"
    "discArrowRight;16;40;4;FF807060;FF605040" "discArrowUp;16;16;4;FF807060;FF605040"
    "discArrowDown;16;16;4;FF807060;FF605040" "discArrowOff;16;40;4;FF383430;FF302C28"
    "bsPanel;512;512;16;FF245068;FF204860"
    "mpPanelTop;640;240;16;FF2C2620;FF28221C" "mpPanelBottom;640;240;16;FF2C2620;FF28221C"
    "stopPanel;320;364;16;FF2C2620;FF28221C" "stspPanel;320;364;16;FF2C2620;FF28221C"
    "sbHeadFrame;84;84;84;FF8A6E48;FF8A6E48" "sbBarBackS;80;8;8;FF1C1C1C;FF1C1C1C"
    "sbHealthS;80;8;8;FF30B030;FF30B030" "sbBloodS;80;8;8;FFC01818;FFC01818"

    # The alternate skin of a chronicle that asks for it: the panels of the
    # bar, the panes and the boxes again, in a cold blue.
    "sbPanelLeftmd;512;128;16;FF242C44;FF20283C" "sbPanelRightmd;128;128;16;FF242C44;FF20283C"
    "questPanelmd;320;364;16;FF1C2438;FF182032" "charPanelmd;512;512;16;FF242C44;FF20283C"
    "stopPanelmd;320;364;16;FF1C2438;FF182032" "stspPanelmd;320;364;16;FF1C2438;FF182032"
    "discPanelmd;512;512;16;FF242C44;FF20283C" "invPanelmd;512;512;16;FF242C44;FF20283C"
    "advPanelmd;512;128;16;FF1C2438;FF182032" "vaultPanelmd;512;512;16;FF242C44;FF20283C"
    "emPanelmd;256;256;16;FF242C44;FF20283C" "dlgPanelmd;256;128;16;FF242C44;FF20283C"
    "convPanelmd;512;104;16;FF242C44;FF20283C" "subtitleBackmd;512;100;100;00000000;00000000"
    "menuPanelTopmd;512;256;16;FF1C2438;FF182032" "menuPanelBottommd;512;128;16;FF1C2438;FF182032"
    "menuMarginSidemd;64;480;480;FF000000;FF000000" "menuMarginEdgemd;512;48;48;FF000000;FF000000"
    "creditsBackLeftmd;512;480;480;FF000000;FF000000" "creditsBackTopmd;128;416;416;FF000000;FF000000"
)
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

# The eight mouse cursors, 32 pixels square on a clear ground: those the game
# aims from their top-left corner are arrows whose tip is that corner, those
# it aims from their centre are rings around a dot there.
foreach(cursor
    "cursorDefault;pointer;FFFFFFFF" "cursorAttack;pointer;FFFF4040" "cursorPickup;pointer;FF40FF40"
    "cursorScroll;pointer;FFFF80FF" "cursorTalk;reticle;FF4080FF" "cursorNegative;reticle;FFFF0000"
    "cursorSelect;reticle;FFFFFF40" "cursorTarget;reticle;FF40FFFF")
  list(GET cursor 0 name)
  list(GET cursor 1 shape)
  list(GET cursor 2 fill)
  set(out ${CORVANE_GAMEDATA}/Ui/Materials/${name}.tga)
  add_custom_command(OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CORVANE_GAMEDATA}/Ui/Materials
    COMMAND mktga ${shape} 32 ${fill} FF101010 ${out}
    DEPENDS mktga VERBATIM)
  list(APPEND ui_outputs ${out})
endforeach()

# Labelled pictures, rendered from DejaVu by tools/mklabel: buttons (a normal
# and a lit picture each), the labels beside controls and the screens'
# titles, and the empty fields of edits and scroll bars. A "side" label names
# the check box at its left: its words start by the box, not in the middle
# of a picture wide enough for the longest of its column.
set(ui_label_font ${CORVANE_FONT_DIR}/DejaVuSans.ttf)
set(CORVANE_UI_LABELS
  "btnAdvanced|144|32|button|Advanced"
  "btnBuy|96|32|button|Buy"
  "btnBuyGrey|96|32|grey|Buy"
  "btnSell|96|32|button|Sell"
  "btnSellGrey|96|32|grey|Sell"
  "btnShopDone|96|32|button|Done"
  "discLevels0|80|16|dots|- - - - -"
  "discLevels1|80|16|dots|* - - - -"
  "discLevels2|80|16|dots|* * - - -"
  "discLevels3|80|16|dots|* * * - -"
  "discLevels4|80|16|dots|* * * * -"
  "discLevels5|80|16|dots|* * * * *"
  "btnBack|144|32|button|Cancel"
  "btnCancel|128|32|button|Cancel"
  "btnClose|112|32|button|Close"
  "btnControls|240|32|button|Controls"
  "btnCredits|240|32|button|Credits"
  "btnDisplay|240|32|button|Display"
  "btnDoLoad|144|32|button|Load"
  "btnDoSave|144|32|button|Save"
  "btnDone|240|32|button|Done"
  "btnDoneWide|144|32|button|Done"
  "btnGameplay|240|32|button|Gameplay"
  "btnLess|32|32|button|-"
  "btnLoad|240|32|button|Load Game"
  "btnLoadGame|240|32|button|Load Game"
  "btnMainMenu|240|32|button|Main Menu"
  "btnMore|32|32|button|+"
  "btnMultiplayer|240|32|button|Multiplayer"
  "btnNewGame|240|32|button|New Game"
  "btnOk|128|32|button|OK"
  "btnOkWide|144|32|button|OK"
  "btnOptions|240|32|button|Options"
  "btnQuit|240|32|button|Quit"
  "btnQuitToMenu|240|32|button|Quit to Menu"
  "btnResume|240|32|button|Resume"
  "btnReturn|144|32|button|Return"
  "btnRevive|240|32|button|Revive"
  "btnSave|240|32|button|Save Game"
  "btnSinglePlayer|240|32|button|Single Player"
  "btnSound|240|32|button|Sound"
  "btnAdvOk|80|24|button|Accept"
  "btnAdvReset|80|24|button|Undo"
  "btnInvDrop|48|20|button|Drop"
  "btnRaise|16|16|button|+"
  "btnVaultOk|96|24|button|Done"
  "charAggravatedLabel|86|16|label|Aggravated"
  "charAppearanceLabel|96|16|label|Appearance"
  "charBashLabel|86|16|label|Bash"
  "charBloodLabel|96|16|label|Blood"
  "charCharismaLabel|96|16|label|Charisma"
  "charDamageLabel|96|16|label|Damage"
  "charDexterityLabel|96|16|label|Dexterity"
  "charExperienceLabel|96|16|label|Experience"
  "charFaithLabel|96|16|label|Faith"
  "charFrenzyLabel|96|16|label|Frenzy"
  "charGenerationLabel|96|16|label|Generation"
  "charHealthLabel|96|16|label|Health"
  "charHumanityLabel|96|16|label|Humanity"
  "charIntelligenceLabel|96|16|label|Intelligence"
  "charLethalLabel|86|16|label|Lethal"
  "charManaLabel|96|16|label|Mana"
  "charManipulationLabel|96|16|label|Manipulation"
  "charPerceptionLabel|96|16|label|Perception"
  "charSoakLabel|80|16|label|Soak"
  "charStaminaLabel|96|16|label|Stamina"
  "charStrengthLabel|96|16|label|Strength"
  "charUnspentLabel|96|16|label|Unspent"
  "charWitsLabel|96|16|label|Wits"
  "charTitle|160|24|label|Character"
  "editField|352|24|field|"
  "invTitle|160|24|label|Inventory"
  "questTitle|160|24|label|Journal"
  "questNone|32|32|frame|"
  "mapTitle|320|32|label|Map"
  "mmTitle|320|48|label|Corvane"
  "opConAutoQuickSlotLabel|240|20|side|Fill quick slots"
  "opConBuffLabel|240|20|side|Cast strengthening"
  "opConCameraSlewLabel|240|20|side|Camera follows"
  "opConDamageLabel|240|20|side|Cast damage"
  "opConHealingLabel|240|20|side|Cast healing"
  "opConMousePitchLabel|240|20|side|Mouse pitch"
  "opConQuickDiscLabel|240|20|side|Quick disciplines"
  "opConQuickItemsLabel|240|20|side|Quick items"
  "opConRepeatAttackLabel|240|20|side|Repeat attacks"
  "opConSpecialLabel|240|20|side|Cast special"
  "opConTitle|320|32|label|Controls"
  "opTitle|320|48|label|Options"
  "opda3dHeadsLabel|136|20|side|3D heads"
  "opdaBilinearLabel|136|20|side|Bilinear"
  "opdaBit16Label|136|20|side|16-bit textures"
  "opdaBit32Label|136|20|side|32-bit textures"
  "opdaDecalsScrollLabel|120|20|label|Decals"
  "opdaHWTransLabel|136|20|side|Sky"
  "opdaHeadLODScrollLabel|120|20|label|Head detail"
  "opdaLightblobsLabel|136|20|side|Light blobs"
  "opdaMipSelectionScrollLabel|120|20|label|Texture size"
  "opdaModelLODScrollLabel|120|20|label|Model detail"
  "opdaNumDLScrollLabel|120|20|label|Thing lights"
  "opdaNumMipsScrollLabel|120|20|label|Mip levels"
  "opdaNumShadowsScrollLabel|120|20|label|Shadows"
  "opdaParticleDetailScrollLabel|120|20|label|Particles"
  "opdaReflectionsLabel|136|20|side|Reflections"
  "opdaSLLightmapLabel|136|20|side|Light maps"
  "opdaSLVertexLabel|136|20|side|Vertex lighting"
  "opdaShadDetScrollLabel|120|20|label|Shadow detail"
  "opdaStyledLightsLabel|136|20|side|Styled lights"
  "opdaTitle|320|24|label|Advanced Display"
  "opdaTrilinearLabel|136|20|side|Trilinear"
  "opdisGammaLabel|120|20|label|Gamma"
  "opdisTitle|320|32|label|Display"
  "opgpBloodOnLabel|240|20|side|No blood"
  "opgpSubtitlingLabel|240|20|side|Always show subtitles"
  "opgpTitle|320|32|label|Gameplay"
  "opso2SpeakersLabel|240|20|side|Two speakers"
  "opso4SpeakersLabel|240|20|side|Four speakers"
  "opsoHeadphonesLabel|240|20|side|Headphones"
  "opsoMusicLabel|160|20|label|Music"
  "opsoSoundLabel|160|20|label|Effects"
  "opsoSurroundLabel|240|20|side|Surround"
  "opsoTitle|320|32|label|Sound"
  "sbCharButton|48|20|button|Stats"
  "sbDiscButton|48|20|button|Discs"
  "sbInvButton|48|20|button|Items"
  "sbQuestButton|48|20|button|Quests"
  "sbRegroupButton|56|16|sbutton|Regroup"
  "sbInvButtonS|56|16|sbutton|Items"
  "sbCharButtonS|56|16|sbutton|Stats"
  "sbDiscButtonS|56|16|sbutton|Discs"
  "sbQuestButtonS|56|16|sbutton|Quests"
  "sbMapButtonS|56|16|sbutton|Map"
  "sbAttackRadio|44|16|sbutton|Attack"
  "sbNeutralRadio|50|16|sbutton|Neutral"
  "sbDefenseRadio|48|16|sbutton|Defend"
  "dlgOk|64|16|button|OK"
  "dlgCancel|64|16|button|Cancel"
  "emResume|128|16|button|Resume"
  "emSave|128|16|button|Save Game"
  "emSaveGrey|128|16|grey|Save Game"
  "emLoad|128|16|button|Load Game"
  "emOptions|128|16|button|Options"
  "emQuit|128|16|button|Quit to Menu"
  "emRevive|128|16|button|Revive"
  "emReviveGrey|128|16|grey|Revive"
  "sbScrollTrack|12|100|field|"
  "sbScrollTrackS|12|70|field|"
  "bsScrollTrack|12|128|field|"
  "sbScrollKnob|12|16|knob|"
  "sbChatField|154|22|field|"
  "btnSbStoryteller|86|20|button|Storyteller"
  "stsbTargetField|88|22|field|"
  "stsbPossessLabel|66|20|side|Possess"
  "stsbPauseLabel|66|20|side|Pause"
  "btnStsbPlayer|88|22|sbutton|Player"
  "btnStsbActors|54|20|sbutton|Actors"
  "btnStsbPlaces|54|20|sbutton|Places"
  "btnStsbObjects|54|20|sbutton|Objects"
  "btnStsbScenes|54|20|sbutton|Scenes"
  "btnStsbControls|54|20|sbutton|Controls"
  "btnStsbRevive|54|20|sbutton|Revive"
  "btnStsbDelete|54|20|sbutton|Delete"
  "btnStsbGoTo|54|20|sbutton|Go to"
  "btnStsbAdvance|110|20|sbutton|Advancement"
  "stsbCharTalk|54|20|plain|Talk"
  "stsbCharTalkDep|54|20|lit|Talk"
  "stsbCharNeutral|54|20|plain|Neutral"
  "stsbCharNeutralDep|54|20|lit|Neutral"
  "stsbCharEnemy|54|20|plain|Enemy"
  "stsbCharEnemyDep|54|20|lit|Enemy"
  "scrollKnob|16|24|knob|"
  "scrollTrack|16|272|field|"
  "scrollTrackH|256|20|field|"
  "scrollTrackS|176|20|field|"
  "spLoadTitle|320|40|label|Load Game"
  "spSaveTitle|320|40|label|Save Game"
  "spTitle|320|48|label|Single Player"
  "stTitleActors|160|24|label|Characters"
  "stTitlePlayers|160|24|label|Players"
  "stTitleLocations|160|24|label|Locations"
  "btnSTSelect|96|28|button|Select"
  "btnSTPossess|96|28|button|Possess"
  "btnSTRevive|96|28|button|Revive"
  "btnSTDelete|96|28|button|Delete"
  "btnSTKill|96|28|button|Kill"
  "btnSTKick|96|28|button|Kick"
  "btnSTLoad|144|32|button|Go There"
  "btnSTJumpAll|144|32|button|Everyone There"
  "stcpElapsedLabel|96|20|label|Elapsed"
  "stcpAutoSTLabel|240|20|side|Automatic storyteller"
  "stcpAILabel|240|20|side|Characters think"
  "stcpGameLockLabel|240|20|side|No new players"
  "stcpCommLockLabel|240|20|side|Chat locked"
  "vaultTitle|160|24|label|Vault"
  "btnOnline|240|32|button|Online"
  "btnLan|240|32|button|Local Network"
  "mpsTitle|320|48|label|Multiplayer"
  "mpEditField|296|24|field|"
  "mpEditFieldShort|200|24|field|"
  "mpChatGameChatTitle|296|20|label|Game chat"
  "btnMpRooms|84|32|button|Rooms"
  "btnMpLogOut|84|32|button|Log Out"
  "btnMpJoin|84|32|button|Join"
  "btnMpCreate|84|32|button|Create"
  "btnMpLeave|84|32|button|Leave"
  "btnMpStart|84|32|button|Start"
  "btnMpStartGrey|84|32|grey|Start"
  "btnMpCharacter|84|32|button|Character"
  "btnMpCharacterGrey|84|32|grey|Character"
  "mpcgTitle|320|32|label|Create Game"
  "mpcgNameLabel|160|20|label|Game name"
  "mpcgPWLabel|132|20|side|Password"
  "mpcgPWConfirmLabel|160|20|label|Password again"
  "mpcgCoOpCombativeLabel|240|20|side|Co-operative"
  "mpcgTrackHumanityLabel|240|20|side|Track humanity"
  "mpcgSTmoderationLabel|240|20|side|Storyteller moderation"
  "mpcgAutoStorytellerLabel|240|20|side|Automatic storyteller"
  "btnMpHost|144|32|button|Host"
  "btnMpHostSaved|144|32|button|Host Saved"
  "mppsTitle|304|32|label|Characters"
  "btnMpNewCharacter|144|32|button|New"
  "btnMpDelete|144|32|button|Delete"
  "mppcTitle|304|32|label|New Character"
  "mppcNameLabel|96|20|label|Name"
  "mpKindLabel|96|16|label|Kind"
  "mpClanLabel|96|16|label|Clan"
  "mpStatusLabel|96|16|label|Status"
  "mppcUndyingLabel|80|20|side|Corvane"
  "mppcGhoulLabel|72|20|side|Ghoul"
  "mppcHumanLabel|72|20|side|Human"
  "btnMpCreateCharacter|144|32|button|Create"
  "stopTitle|288|24|label|Objects"
  "stopItemLabel|64|20|side|Items"
  "stopActorLabel|64|20|side|Actors"
  "stopPropLabel|64|20|side|Props"
  "stopShortListLabel|160|20|side|Short list only"
  "btnStopCreate|96|32|button|Create"
  "stspTitle|288|24|label|Scenes"
  "btnStspSkipTo|136|32|button|Skip To"
  "btnStspAdvance|136|32|button|Advance"
  "netPauseTitle|240|24|label|The game is paused."
  "netLoadTitle|240|24|label|Loading a place..."
  "wlTitle|320|32|label|Online"
  "wlNameLabel|160|20|label|Name"
  "wlPasswordLabel|160|20|label|Password"
  "btnWlLogin|144|32|button|Log In"
  "btnWlNewAccount|144|32|button|New Account"
  "btnWlChangePW|144|32|button|New Password"
  "wrTitle|320|32|label|Chat Rooms"
  "btnWrNews|96|24|sbutton|News"
  "btnWrHelp|96|24|sbutton|Help"
  "btnWrUpdates|96|24|sbutton|Updates"
  "btnWrUpdatesGrey|96|24|grey|Updates"
  "btnWrJoin|144|32|button|Enter Room"
  "btnWrCreate|144|32|button|New Room"
  "wcrTitle|320|32|label|New Room"
  "wcrNameLabel|160|20|label|Room name"
  "wcrPWLabel|132|20|side|Password"
  "wcrPWConfirmLabel|160|20|label|Password again"
  "wcrProfanityLabel|240|20|side|Profanity filter"
  "btnWcrCreate|144|32|button|Create"
)
if(EXISTS ${ui_label_font})
  foreach(entry IN LISTS CORVANE_UI_LABELS)
    string(REPLACE "|" ";" fields "${entry}")
    list(GET fields 0 name)
    list(GET fields 1 w)
    list(GET fields 2 h)
    list(GET fields 3 kind)
    list(LENGTH fields n)
    set(text "")
    if(n GREATER 4)
      list(GET fields 4 text)
    endif()
    set(px 14)
    if(h GREATER 31)
      set(px 20)
    endif()
    set(variants)
    set(align)
    # Labels and titles ("label", "side") are their words alone on a clear
    # ground, so that laid on a panel, skipping the clear pixels, they show
    # the panel around them. Their edges are blended toward a colour halfway
    # between the brown panels and the alternate skin's blue ones, so that
    # they sit as well on either: blended toward the brown, they stood in a
    # brown rim on the blue panes. A label laid over another in its place
    # (a human's pool labels over a vampire's) and the discipline levels'
    # "dots" stand on a clear ground too: their elements give the panel back
    # under them before their words, which covers what lay there; a "frame"
    # is an empty place's frame on the journal's brown.
    # Buttons: a normal and a lit picture; "sbutton" in a smaller type for
    # the bars' narrow buttons, "plain" and "lit" one picture each, "grey"
    # a button's greyed one, laid out as the button (type size, frame) but dimmed.
    if(kind STREQUAL "button")
      set(px 15)
      list(APPEND variants "${name}|FF3A3024|FFE0D0A0|FF806840" "${name}Over|FF5A4834|FFFFF0C0|FFC0A060")
    elseif(kind STREQUAL "grey")
      set(px 15)
      list(APPEND variants "${name}|FF2C2620|FF7C7262|FF4C4234")
    elseif(kind STREQUAL "sbutton")
      set(px 12)
      list(APPEND variants "${name}|FF3A3024|FFE0D0A0|FF806840" "${name}Over|FF5A4834|FFFFF0C0|FFC0A060")
    elseif(kind STREQUAL "plain")
      set(px 12)
      list(APPEND variants "${name}|FF3A3024|FFE0D0A0|FF806840")
    elseif(kind STREQUAL "lit")
      set(px 12)
      list(APPEND variants "${name}|FF5A4834|FFFFF0C0|FFC0A060")
    elseif(kind STREQUAL "label")
      list(APPEND variants "${name}|002F303A|FFE0D0A0|002F303A")
    elseif(kind STREQUAL "side")
      list(APPEND variants "${name}|002F303A|FFE0D0A0|002F303A")
      set(align left)
    elseif(kind STREQUAL "dots")
      list(APPEND variants "${name}|002F303A|FFE0D0A0|002F303A")
    elseif(kind STREQUAL "frame")
      list(APPEND variants "${name}|FF2C2620|FF2C2620|FF806840")
    elseif(kind STREQUAL "knob")
      list(APPEND variants "${name}|FFC0A060|FFC0A060|FF806840")
    else()
      list(APPEND variants "${name}|FF14100C|FF14100C|FF806840")
    endif()
    # A picture lower than its type gets a type that fits in it, so that its
    # word is not cut.
    math(EXPR fit "${h} - 1")
    if(px GREATER fit)
      set(px ${fit})
    endif()
    foreach(v IN LISTS variants)
      string(REPLACE "|" ";" vf "${v}")
      list(GET vf 0 file)
      list(GET vf 1 back)
      list(GET vf 2 fore)
      list(GET vf 3 frame)
      set(out ${CORVANE_GAMEDATA}/Ui/Materials/${file}.tga)
      add_custom_command(OUTPUT ${out}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${CORVANE_GAMEDATA}/Ui/Materials
        COMMAND mklabel ${ui_label_font} ${px} ${w} ${h} ${back} ${fore} ${frame} "${text}" ${out} ${align}
        DEPENDS mklabel ${ui_label_font} VERBATIM)
      list(APPEND ui_outputs ${out})
    endforeach()
  endforeach()
  # The character pane's soak slices, one row of seven pictures for each of
  # the five damage types they show: the type's name on a ground that grows
  # brighter with the soak (dark type on the brightest three), so that each
  # slice says what it stands against; the alternate skin's in its blue.
  set(soak_grounds FF201C18 FF302818 FF483818 FF605018 FF786818 FF908018 FFB0A020)
  set(soak_groundsMD FF181C28 FF182838 FF183848 FF185060 FF186878 FF188090 FF20A0B0)
  foreach(type "Electric|Elec" "Fire|Fire" "Sun|Sun" "Holy|Holy" "Ice|Ice")
    string(REPLACE "|" ";" tf "${type}")
    list(GET tf 0 tname)
    list(GET tf 1 ttext)
    foreach(skin "" "MD")
      foreach(level RANGE 6)
        list(GET soak_grounds${skin} ${level} back)
        set(fore FFE0D0A0)
        if(level GREATER 3)
          set(fore FF181410)
        endif()
        set(out ${CORVANE_GAMEDATA}/Ui/Materials/soak${tname}${level}${skin}.tga)
        add_custom_command(OUTPUT ${out}
          COMMAND ${CMAKE_COMMAND} -E make_directory ${CORVANE_GAMEDATA}/Ui/Materials
          COMMAND mklabel ${ui_label_font} 10 32 16 ${back} ${fore} ${back} "${ttext}" ${out}
          DEPENDS mklabel ${ui_label_font} VERBATIM)
        list(APPEND ui_outputs ${out})
      endforeach()
    endforeach()
  endforeach()
else()
  message(WARNING "${ui_label_font} is missing (install fonts-dejavu-core): the screens' labels are not made")
endif()
add_custom_target(corvane_data_ui DEPENDS ${ui_outputs})
add_dependencies(corvane_data corvane_data_ui)
