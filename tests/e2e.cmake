# The window tests: the real game in its window under a virtual X server,
# driven with xdotool and photographed, its pictures held against those of the
# headless game for the same actions.

# quorva_snap: the game on the headless backend, writing its final picture.
quorva_executable(quorva_snap ${CMAKE_CURRENT_SOURCE_DIR}/e2e/snap.cpp)
target_link_libraries(quorva_snap PRIVATE quorva_game quorva_headless quorva_png)

# quorva_pngcmp: compares pictures and counts colours in them.
quorva_executable(quorva_pngcmp ${CMAKE_CURRENT_SOURCE_DIR}/e2e/pngcmp.cpp)
target_link_libraries(quorva_pngcmp PRIVATE quorva_game quorva_headless quorva_png)

# quorva_tones: lists the notes in a recording of the game's sound.
quorva_executable(quorva_tones ${CMAKE_CURRENT_SOURCE_DIR}/e2e/tones.cpp)

if(QUORVA_SDL)
  # quorva_wmclose: closes a window as a window manager's close button does.
  pkg_check_modules(X11 REQUIRED IMPORTED_TARGET x11)
  quorva_executable(quorva_wmclose ${CMAKE_CURRENT_SOURCE_DIR}/e2e/wmclose.cpp)
  target_link_libraries(quorva_wmclose PRIVATE PkgConfig::X11)
  # quorva_wm: a window manager just able to place windows and make them
  # fullscreen.
  quorva_executable(quorva_wm ${CMAKE_CURRENT_SOURCE_DIR}/e2e/wm.cpp)
  target_link_libraries(quorva_wm PRIVATE PkgConfig::X11)

  # quorva_pad: the game with a virtual game controller driven through its
  # standard input.
  quorva_executable(quorva_pad ${CMAKE_CURRENT_SOURCE_DIR}/e2e/pad.cpp ${CMAKE_SOURCE_DIR}/app/begin.cpp
                    ${CMAKE_SOURCE_DIR}/app/watch.cpp)
  target_link_libraries(quorva_pad PRIVATE quorva_game quorva_sdl quorva_replay quorva_sessions quorva_options quorva_png quorva_process
                        quorva_places quorva_platform_internals)
  target_compile_definitions(quorva_pad PRIVATE QUORVA_INSTALLED_DATA_DIR="")

  get_filename_component(e2e_data_dir ${CMAKE_SOURCE_DIR}/data ABSOLUTE)

  # quorva_e2e(name screen seconds [script argument...]): tests/e2e/<name>.sh
  # (or the script named, with its arguments) in an X server with a screen of
  # that size, or with no display at all for the screen "none".
  # The game's sound goes to SDL's dummy device, so a test run plays nothing
  # aloud (single cases choose another).
  function(quorva_e2e name screen seconds)
    set(script_name ${name})
    set(arguments ${ARGN})
    if(arguments)
      list(POP_FRONT arguments script_name)
    endif()
    set(script ${CMAKE_CURRENT_SOURCE_DIR}/e2e/${script_name}.sh)
    if(screen STREQUAL "none")
      add_test(NAME ${QUORVA_TEST_PREFIX}e2e_${name} COMMAND bash ${script} ${arguments})
    else()
      add_test(NAME ${QUORVA_TEST_PREFIX}e2e_${name}
        COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/e2e/xrun.sh ${screen} ${script} ${arguments})
    endif()
    set_tests_properties(${QUORVA_TEST_PREFIX}e2e_${name} PROPERTIES
      LABELS e2e
      TIMEOUT ${seconds}
      ENVIRONMENT "QUORVA=$<TARGET_FILE:quorva>;QUORVA_SNAP=$<TARGET_FILE:quorva_snap>;QUORVA_PNGCMP=$<TARGET_FILE:quorva_pngcmp>;QUORVA_WMCLOSE=$<TARGET_FILE:quorva_wmclose>;QUORVA_WM=$<TARGET_FILE:quorva_wm>;QUORVA_TONES=$<TARGET_FILE:quorva_tones>;QUORVA_DATA=${e2e_data_dir};E2E_WORK=${CMAKE_CURRENT_BINARY_DIR}/e2e/${name};XDG_STATE_HOME=${CMAKE_CURRENT_BINARY_DIR}/e2e/${name}/state;SDL_AUDIODRIVER=dummy")
  endfunction()

  quorva_e2e(resting 800x600 90)
  quorva_e2e(MendIdleWaitWindowAsleep 800x600 90 asleep)
  quorva_e2e(close_window 800x600 60)
  quorva_e2e(close_signal 800x600 60)
  quorva_e2e(close_interrupt 800x600 60 close_signal INT)
  quorva_e2e(MendHangupClosesTheGame 800x600 60 close_signal HUP)
  quorva_e2e(missing_panels 800x600 60)
  quorva_e2e(scale_two 1280x1024 60)
  quorva_e2e(MendWindowFrameFitsOnX11 1280x1024 60 openbox_fit)
  quorva_e2e(play 800x600 150)
  # The same round on a screen of 16 bits a pixel.
  quorva_e2e(play_16bit 800x600x16 150 play)
  set_property(TEST ${QUORVA_TEST_PREFIX}e2e_play_16bit APPEND PROPERTY ENVIRONMENT WANT_DEPTH=16)
  quorva_e2e(notes 800x600 60)
  quorva_e2e(keys 800x600 90)
  # The window's speech through a speech server of the test's own.
  quorva_e2e(speak 800x600 180)
  # The keys' place outlined over the scaled picture.
  quorva_e2e(ring 1280x1024 90)
  quorva_e2e(no_display none 60)
  quorva_e2e(options none 60)
  quorva_e2e(MendOutputsNeverOverOwnFiles none 60 own_files)
  quorva_e2e(MendOutputsOnlyOrdinaryFiles none 90 outputs)
  quorva_e2e(MendSaveFolderThePlayersAlone none 60 save_folder)
  # The sanitizers' runtime reserves far more address space than any limit
  # here lets through: the sanitizer build has no such case.
  if(NOT QUORVA_SANITIZE)
    # quorva_crash_where, preloaded, names the object in which a run that
    # ends by a fault faulted.
    add_library(quorva_crash_where SHARED ${CMAKE_CURRENT_SOURCE_DIR}/e2e/crash_where.c)
    target_link_libraries(quorva_crash_where PRIVATE quorva_warnings ${CMAKE_DL_LIBS})
    quorva_e2e(MendLowMemoryIsOutOfMemory 800x600 60 low_memory)
    set_property(TEST ${QUORVA_TEST_PREFIX}e2e_MendLowMemoryIsOutOfMemory APPEND PROPERTY ENVIRONMENT
                 QUORVA_CRASH_WHERE=$<TARGET_FILE:quorva_crash_where>)
  endif()
  quorva_e2e(screenshot 1280x1024 60)
  quorva_e2e(record_replay 800x600 240)
  quorva_e2e(record_close 800x600 90)
  quorva_e2e(record_keys 800x600 90)
  quorva_e2e(settings 800x600 120)
  quorva_e2e(watch 800x600 150)
  quorva_e2e(sessions_kept 800x600 120 sessions kept)
  quorva_e2e(sessions_failing 800x600 120 sessions failing)
  quorva_e2e(watch_keys 800x600 120)
  quorva_e2e(pointer_keys 800x600 120)
  quorva_e2e(MendReportWaitsForANewKey 800x600 120 report_key)
  set_property(TEST ${QUORVA_TEST_PREFIX}e2e_MendReportWaitsForANewKey APPEND PROPERTY ENVIRONMENT
    QUORVA_FAULTS_LIBRARY=$<TARGET_FILE:quorva_faults>)
  quorva_e2e(pad 800x600 120)
  set_property(TEST ${QUORVA_TEST_PREFIX}e2e_pad APPEND PROPERTY ENVIRONMENT QUORVA_PAD=$<TARGET_FILE:quorva_pad>)
endif()
