# The boot movies a new player sees before the main menu: "logo.bik" (the
# name on a dark red ground, a low tone) and "trailer.bik" (the sample
# chronicle's title over a night-blue ground, a higher tone), made at build
# time by FFmpeg's own encoders (MPEG-4 video, 16-bit PCM sound, in Matroska,
# which the movie layer reads whatever the name) into the folder the video
# category searches. A second or two each, so the build stays fast; Escape
# or Space skips them in the game.
find_program(CORVANE_FFMPEG ffmpeg)
set(CORVANE_MOVIE_FONT ${CORVANE_FONT_DIR}/DejaVuSerif-Bold.ttf)
# name|width x height|seconds|picture filter|tone (Hz)
set(CORVANE_MOVIES
  "logo|640x480|2|color=c=0x701420:s=640x480:r=15:d=2,drawtext=fontfile=${CORVANE_MOVIE_FONT}:text=CORVANE:fontcolor=0xe8d8b0:fontsize=72:x=(w-text_w)/2:y=(h-text_h)/2:alpha='min(1,t)'|440"
  "trailer|640x430|2.5|color=c=0x142048:s=640x430:r=15:d=2.5,drawtext=fontfile=${CORVANE_MOVIE_FONT}:text='The Hall and the Crypt':fontcolor=0xd0d8f0:fontsize=40:x=(w-text_w)/2:y=h-t*120|660")
set(movie_outputs)
set(movies_made)
foreach(entry IN LISTS CORVANE_MOVIES)
  string(REPLACE "|" ";" fields "${entry}")
  list(GET fields 0 name)
  list(GET fields 2 seconds)
  list(GET fields 3 picture)
  list(GET fields 4 tone)
  set(out ${CORVANE_GAMEDATA}/Video/${name}.bik)
  list(APPEND movie_outputs ${out})
  if(CORVANE_FFMPEG AND EXISTS ${CORVANE_MOVIE_FONT})
    add_custom_command(OUTPUT ${out}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${CORVANE_GAMEDATA}/Video
      COMMAND ${CORVANE_FFMPEG} -nostdin -hide_banner -loglevel error -y
              -f lavfi -i ${picture}
              -f lavfi -i sine=frequency=${tone}:duration=${seconds}:sample_rate=22050
              -c:v mpeg4 -q:v 4 -c:a pcm_s16le -ac 1 -f matroska ${out}
      DEPENDS ${CMAKE_CURRENT_LIST_FILE}
      VERBATIM)
    list(APPEND movies_made ${out})
  endif()
endforeach()
if(NOT CORVANE_FFMPEG)
  message(WARNING "ffmpeg is missing (install ffmpeg): the sample's boot movies are not made and the game opens on its menu")
endif()
add_custom_target(corvane_data_movies DEPENDS ${movies_made})
add_dependencies(corvane_data corvane_data_movies)
