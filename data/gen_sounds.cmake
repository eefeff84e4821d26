# The interface's sounds and the sample's looped and read-aloud sounds,
# synthesised at build time by sox into the sound folders: the clicks, the
# "no", the choices and the shop's coins that "ui.kag" plays; the three
# blood-drain loops of the feed bar; the note's read-aloud rustle; and the
# main menu's music (a streamed WAV is looked for among the sound folders,
# not in "Music", which holds only MP3 streams).
find_program(CORVANE_SOX sox)
# name|folder|sox synthesis and effects (separated by commas)
set(CORVANE_SOUNDS
  "ui_press|Gameplay|synth,0.035,sine,1400,fade,0,0.035,0.025,vol,0.5"
  "ui_release|Gameplay|synth,0.03,sine,950,fade,0,0.03,0.02,vol,0.4"
  "ui_negative|Gameplay|synth,0.16,square,170,fade,0,0.16,0.05,vol,0.35"
  "ui_volume|Gameplay|synth,0.25,sine,440,fade,0.01,0.25,0.08,vol,0.5"
  "ui_coins|Gameplay|synth,0.14,pluck,1760,fade,0,0.14,0.1,vol,0.5"
  "ui_sold|Gameplay|synth,0.18,pluck,1175,fade,0,0.18,0.12,vol,0.5"
  "ui_cantbuy|Gameplay|synth,0.2,square,120,fade,0,0.2,0.06,vol,0.35"
  "ui_change|Gameplay|synth,0.08,sine,700-1000,fade,0,0.08,0.04,vol,0.45"
  "ui_discipline|Gameplay|synth,0.1,sine,660-990,fade,0,0.1,0.05,vol,0.45"
  "ui_learned|Gameplay|synth,0.45,sine,523-784,fade,0.02,0.45,0.2,vol,0.5"
  "ui_message|Gameplay|synth,0.06,sine,1200,fade,0,0.06,0.03,vol,0.4"
  "ui_death|Gameplay|synth,0.7,sine,220-70,fade,0.01,0.7,0.3,vol,0.5"
  "ui_rank|Gameplay|synth,0.6,sine,392-784,fade,0.02,0.6,0.25,vol,0.5"
  "blood_drain_fast_lp|Gameplay|synth,1.0,brownnoise,tremolo,9,90,lowpass,700,vol,0.6"
  "blood_drain_medium_lp|Gameplay|synth,1.0,brownnoise,tremolo,5,90,lowpass,600,vol,0.55"
  "blood_drain_slow_lp|Gameplay|synth,1.0,brownnoise,tremolo,2,90,lowpass,500,vol,0.5"
  "note_hall|Voice|synth,1.6,pinknoise,tremolo,3,80,highpass,900,fade,0.1,1.6,0.4,vol,0.25"
  "menu_theme|Gameplay|synth,4,sine,220,sine,277,sine,330,tremolo,0.5,40,fade,0.5,4,0.5,vol,0.3")
# sound_outputs names every sound of the list, made now or not, so that a
# build without sox leaves the sounds an earlier build made.
set(sound_outputs)
set(sounds_made)
foreach(entry IN LISTS CORVANE_SOUNDS)
  string(REPLACE "|" ";" fields "${entry}")
  list(GET fields 0 name)
  list(GET fields 1 folder)
  list(GET fields 2 effects)
  string(REPLACE "," ";" effects "${effects}")
  set(out ${CORVANE_GAMEDATA}/Sounds/${folder}/${name}.wav)
  list(APPEND sound_outputs ${out})
  if(CORVANE_SOX)
    add_custom_command(OUTPUT ${out}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${CORVANE_GAMEDATA}/Sounds/${folder}
      COMMAND ${CORVANE_SOX} -q -n -r 22050 -c 1 -b 16 ${out} ${effects}
      VERBATIM)
    list(APPEND sounds_made ${out})
  endif()
endforeach()
if(NOT CORVANE_SOX)
  message(WARNING "sox is missing (install sox): the sample's sounds are not made and the interface is silent")
endif()
add_custom_target(corvane_data_sounds DEPENDS ${sounds_made})
add_dependencies(corvane_data corvane_data_sounds)
