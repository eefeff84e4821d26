# The first sample model and its animation, written by tools/mkmodel.
set(model_out ${CORVANE_GAMEDATA}/3D/Models/post.kod)
set(anim_out ${CORVANE_GAMEDATA}/3D/Anims/post_bend.kad)
add_custom_command(OUTPUT ${model_out} ${anim_out}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CORVANE_GAMEDATA}/3D/Models ${CORVANE_GAMEDATA}/3D/Anims
  COMMAND mkmodel ${model_out} ${anim_out}
  DEPENDS mkmodel VERBATIM)
add_custom_target(corvane_data_model DEPENDS ${model_out} ${anim_out})
add_dependencies(corvane_data corvane_data_model)
