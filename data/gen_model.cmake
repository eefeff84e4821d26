# The first sample model and its animation, written by tools/mkmodel.
set(model_out ${CORVANE_GAMEDATA}/3D/Models/post.kod)
set(anim_out ${CORVANE_GAMEDATA}/3D/Anims/post_bend.kad)
add_custom_command(OUTPUT ${model_out} ${anim_out}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CORVANE_GAMEDATA}/3D/Models ${CORVANE_GAMEDATA}/3D/Anims
  COMMAND mkmodel ${model_out} ${anim_out}
  DEPENDS mkmodel VERBATIM)
add_custom_target(corvane_data_model DEPENDS ${model_out} ${anim_out})
add_dependencies(corvane_data corvane_data_model)
# The crate of the sample chronicle's rooms: a box of 40 units with the
# material "crate".
set(crate_out ${CORVANE_GAMEDATA}/3D/Models/crate.kod)
add_custom_command(OUTPUT ${crate_out}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CORVANE_GAMEDATA}/3D/Models
  COMMAND mkmodel box 40 crate ${crate_out}
  DEPENDS mkmodel VERBATIM)
add_custom_target(corvane_data_crate DEPENDS ${crate_out})
add_dependencies(corvane_data corvane_data_crate)
