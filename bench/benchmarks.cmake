# One tamo_benchmark(...) per program.
tamo_benchmark(bench_util SOURCES bench_util.cpp LIBS tamo_util)
tamo_benchmark(bench_archive SOURCES bench_archive.cpp LIBS tamo_resources)
tamo_benchmark(bench_present SOURCES bench_present.cpp LIBS tamo_window)
find_package(GIF REQUIRED)
find_package(PNG REQUIRED)
tamo_benchmark(bench_images SOURCES bench_images.cpp LIBS tamo_resources GIF::GIF PNG::PNG)
find_package(PkgConfig REQUIRED)
pkg_check_modules(TAMO_PIXMAN REQUIRED IMPORTED_TARGET pixman-1)
tamo_benchmark(bench_images_draw SOURCES bench_images_draw.cpp LIBS tamo_graphics PkgConfig::TAMO_PIXMAN)
tamo_benchmark(bench_stretch SOURCES bench_stretch.cpp LIBS tamo_graphics_images)
tamo_benchmark(bench_display SOURCES bench_display.cpp
    LIBS tamo_graphics tamo_display tamo_window PkgConfig::TAMO_PIXMAN)
tamo_benchmark(bench_edit SOURCES bench_edit.cpp LIBS tamo_widgets tamo_app tamo_graphics)
tamo_benchmark(bench_main_loop SOURCES bench_main_loop.cpp LIBS tamo_app)
add_dependencies(bench_main_loop tamo_bass_module)
tamo_benchmark(bench_settings SOURCES bench_settings.cpp LIBS tamo_app)
target_compile_definitions(bench_settings PRIVATE TAMO_GAME_PROGRAM="$<TARGET_FILE:hov>")
add_dependencies(bench_settings hov tamo_bass_module)
# A 5 s stereo Ogg effect from the asset generator, for the sound loads.
add_custom_command(OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/effect5s.ogg
    COMMAND assetgen tone --output ${CMAKE_CURRENT_BINARY_DIR}/effect5s.ogg --hz 660
            --frames 220500 --rate 44100 --channels 2
    DEPENDS assetgen
    COMMENT "Benchmark sound effect effect5s.ogg")
add_custom_target(tamo_bench_sound_data DEPENDS ${CMAKE_CURRENT_BINARY_DIR}/effect5s.ogg)
tamo_benchmark(bench_sound SOURCES bench_sound.cpp LIBS tamo_sound tamo_util tamo_sdl2)
add_dependencies(bench_sound tamo_bench_sound_data)
target_compile_definitions(bench_sound PRIVATE TAMO_BENCH_OGG="${CMAKE_CURRENT_BINARY_DIR}/effect5s.ogg")
tamo_benchmark(bench_text SOURCES bench_text.cpp LIBS tamo_game_logic)
tamo_benchmark(bench_render3d SOURCES bench_render3d.cpp
    LIBS tamo_graphics tamo_display tamo_window PkgConfig::TAMO_PIXMAN)
# The music library against the bare decoders: one second of 440 Hz as Ogg and as
# MP3 (lame, from the WAV), and a tracker module, all from the asset generator.
set(music_bench ${CMAKE_CURRENT_BINARY_DIR}/music)
foreach(format ogg wav)
    add_custom_command(OUTPUT ${music_bench}/music440.${format}
        COMMAND assetgen tone --output ${music_bench}/music440.${format} --hz 440
                --frames 44100 --rate 44100 --channels 2 --amplitude 20000
        DEPENDS assetgen
        COMMENT "Benchmark music music440.${format}")
endforeach()
find_program(TAMO_BENCH_LAME lame REQUIRED)
add_custom_command(OUTPUT ${music_bench}/music440.mp3
    COMMAND ${TAMO_BENCH_LAME} --silent -b 192 ${music_bench}/music440.wav ${music_bench}/music440.mp3
    DEPENDS ${music_bench}/music440.wav
    COMMENT "Benchmark music music440.mp3")
add_custom_command(OUTPUT ${music_bench}/tune.xm
    COMMAND assetgen xm --output ${music_bench}/tune.xm --orders 4 --rows 16
    DEPENDS assetgen
    COMMENT "Benchmark music tune.xm")
add_custom_target(tamo_bench_music_data
    DEPENDS ${music_bench}/music440.ogg ${music_bench}/music440.mp3 ${music_bench}/tune.xm)
tamo_benchmark(bench_music SOURCES bench_music.cpp LIBS tamo_sound tamo_music_decoders)
add_dependencies(bench_music tamo_bench_music_data tamo_bass_module)
target_compile_definitions(bench_music PRIVATE TAMO_BENCH_MUSIC="${music_bench}")
# The results burst and a tip over the table, against one full-screen picture; the
# screens' fake host brings the generated fonts and the repository's texts.
tamo_benchmark(bench_screens SOURCES bench_screens.cpp LIBS tamo_game_screens)
add_dependencies(bench_screens tamo_game_fonts)
target_compile_definitions(bench_screens PRIVATE
    TAMO_ASSET_DIR="${TAMO_ASSET_DIR}"
    TAMO_REPOSITORY_DIR="${CMAKE_SOURCE_DIR}")
# The levels and awards repaints, with the generated pictures and fonts and the
# repository's texts and level files.
tamo_benchmark(bench_menus SOURCES bench_menus.cpp LIBS tamo_game_app)
add_dependencies(bench_menus tamo_game_fonts tamo_main_archive tamo_data_archive)
target_compile_definitions(bench_menus PRIVATE
    TAMO_ASSET_DIR="${TAMO_ASSET_DIR}"
    TAMO_REPOSITORY_DIR="${CMAKE_SOURCE_DIR}")
# The card table's mid-game frame against one 800 x 600 picture copy.
tamo_benchmark(bench_board SOURCES bench_board.cpp LIBS tamo_game_logic)
# The computer's search, one update against one 800 x 600 image draw.
tamo_benchmark(bench_search SOURCES bench_search.cpp LIBS tamo_game_logic)
tamo_benchmark(bench_music_list SOURCES bench_music_list.cpp LIBS tamo_game_app)
# The waiting screens, start-up and memory of the real program under a virtual X
# server (headless without one), driven by a script as a player drives it.
# The probe, preloaded into the program, times its first present, and the bare
# SDL2 window that is its yardstick.
add_library(tamo_first_present_probe MODULE FirstPresentProbe.cpp)
target_link_libraries(tamo_first_present_probe PRIVATE tamo_options ${CMAKE_DL_LIBS})
add_executable(bare_window BareWindow.cpp)
target_link_libraries(bare_window PRIVATE tamo_options tamo_sdl2)
tamo_benchmark(bench_waiting SOURCES bench_waiting.cpp LIBS)
target_compile_definitions(bench_waiting PRIVATE TAMO_GAME_PROGRAM="$<TARGET_FILE:hov>"
    TAMO_WAITING_COST_SCRIPT="${CMAKE_CURRENT_SOURCE_DIR}/waiting_cost.sh"
    TAMO_FIRST_PRESENT_PROBE="$<TARGET_FILE:tamo_first_present_probe>"
    TAMO_BARE_WINDOW_PROGRAM="$<TARGET_FILE:bare_window>")
add_dependencies(bench_waiting hov tamo_bass_module tamo_fmod_module tamo_first_present_probe
    bare_window)
