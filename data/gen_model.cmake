# The first sample model and its animation, written by tools/mkmodel.
set(model_out ${CORVANE_GAMEDATA}/3D/Models/post.kod)
set(anim_out ${CORVANE_GAMEDATA}/3D/Anims/post_bend.kad)
add_custom_command(OUTPUT ${model_out} ${anim_out}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CORVANE_GAMEDATA}/3D/Models ${CORVANE_GAMEDATA}/3D/Anims
  COMMAND mkmodel ${model_out} ${anim_out}
  DEPENDS mkmodel VERBATIM)
add_custom_target(corvane_data_model DEPENDS ${model_out} ${anim_out})
set(model_outputs ${model_out} ${anim_out})
add_dependencies(corvane_data corvane_data_model)
# The crate of the sample chronicle's rooms: a box of 40 units with the
# material "crate".
set(crate_out ${CORVANE_GAMEDATA}/3D/Models/crate.kod)
add_custom_command(OUTPUT ${crate_out}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CORVANE_GAMEDATA}/3D/Models
  COMMAND mkmodel box 40 crate ${crate_out}
  DEPENDS mkmodel VERBATIM)
add_custom_target(corvane_data_crate DEPENDS ${crate_out})
list(APPEND model_outputs ${crate_out})
add_dependencies(corvane_data corvane_data_crate)
# The door of the crypt's niche: a slab of boards as tall and as wide as the
# opening, two units thin so that it lies flush with the wall it slides
# along.
set(door_out ${CORVANE_GAMEDATA}/3D/Models/door.kod)
add_custom_command(OUTPUT ${door_out}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CORVANE_GAMEDATA}/3D/Models
  COMMAND mkmodel slab 2 64 240 crate ${door_out}
  DEPENDS mkmodel VERBATIM)
add_custom_target(corvane_data_door DEPENDS ${door_out})
list(APPEND model_outputs ${door_out})
add_dependencies(corvane_data corvane_data_door)
# The barrels and their staves, the weapons lying in the hall and the arrow
# in flight, the gibs of wounds and the hound, and what lies where it was
# dropped (Anna's belt sword, a vial of blood, a bag of coins, an amulet): boxes of their
# sizes.
foreach(box "barrel;36;barrel" "stave;6;barrel" "sword;10;stone" "bow;12;barrel" "arrows;8;barrel" "arrow;3;barrel" "gib;5;flesh" "hound;20;barrel"
            "shortsword;8;steel" "bloodvial;6;vial" "goldbag;8;goldbag" "amulet;5;steel")
  list(GET box 0 name)
  list(GET box 1 size)
  list(GET box 2 material)
  set(out ${CORVANE_GAMEDATA}/3D/Models/${name}.kod)
  add_custom_command(OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CORVANE_GAMEDATA}/3D/Models
    COMMAND mkmodel box ${size} ${material} ${out}
    DEPENDS mkmodel VERBATIM)
  add_custom_target(corvane_data_${name} DEPENDS ${out})
  list(APPEND model_outputs ${out})
  add_dependencies(corvane_data corvane_data_${name})
endforeach()
# The sample's people: Anna and the brigand are one humanoid figure in their
# own clothes (the townsman who gives the quest in purple, to stand out from
# the townsfolk about him), sharing its animations (played by the motion set
# 3D/Motions/humanoid.kms); the blades and the bow they hold are parts on
# the same skeleton, named after the weapon's model and the skeleton number
# 0 (the bow a wooden stave of the blade's shape). Each
# entry is the model's file and the arguments mkmodel makes it from.
set(people_out)
foreach(part "anna.kod;humanoid;annacloth;skin" "brigand.kod;humanoid;brigandcloth;skin"
             "ivo.kod;humanoid;ivocloth;skin" "townsfolk.kod;humanoid;townscloth;skin"
             "townsman.kod;humanoid;townsmancloth;skin"
             "shortsword_0.kod;weapon;24;steel" "sword_0.kod;weapon;32;steel" "bow_0.kod;weapon;28;barrel")
  list(POP_FRONT part file)
  set(out ${CORVANE_GAMEDATA}/3D/Models/${file})
  add_custom_command(OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CORVANE_GAMEDATA}/3D/Models
    COMMAND mkmodel ${part} ${out}
    DEPENDS mkmodel VERBATIM)
  list(APPEND people_out ${out})
endforeach()
set(motions_out)
foreach(motion stand idle walk run strike hit death spell)
  list(APPEND motions_out ${CORVANE_GAMEDATA}/3D/Anims/hum_${motion}.kad)
endforeach()
add_custom_command(OUTPUT ${motions_out}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CORVANE_GAMEDATA}/3D/Anims
  COMMAND mkmodel motions ${CORVANE_GAMEDATA}/3D/Anims
  DEPENDS mkmodel VERBATIM)
add_custom_target(corvane_data_people DEPENDS ${people_out} ${motions_out})
list(APPEND model_outputs ${people_out} ${motions_out})
add_dependencies(corvane_data corvane_data_people)
# Anna's and Brother Ivo's heads in the status bar's portrait frames and
# their motions (played by the head motion set 3D/Motions/annahead.kms).
set(head_out ${CORVANE_GAMEDATA}/3D/Models/annahead.kod ${CORVANE_GAMEDATA}/3D/Models/ivohead.kod)
set(head_motions_out)
foreach(motion idle hurt torpor frenzy)
  list(APPEND head_motions_out ${CORVANE_GAMEDATA}/3D/Anims/hd_${motion}.kad)
endforeach()
add_custom_command(OUTPUT ${head_out}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CORVANE_GAMEDATA}/3D/Models
  COMMAND mkmodel head annacloth skin hair ${CORVANE_GAMEDATA}/3D/Models/annahead.kod
  COMMAND mkmodel head ivocloth skin ivohair ${CORVANE_GAMEDATA}/3D/Models/ivohead.kod
  DEPENDS mkmodel VERBATIM)
add_custom_command(OUTPUT ${head_motions_out}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CORVANE_GAMEDATA}/3D/Anims
  COMMAND mkmodel headmotions ${CORVANE_GAMEDATA}/3D/Anims
  DEPENDS mkmodel VERBATIM)
add_custom_target(corvane_data_head DEPENDS ${head_out} ${head_motions_out})
list(APPEND model_outputs ${head_out} ${head_motions_out})
add_dependencies(corvane_data corvane_data_head)
