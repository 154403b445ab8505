# The data files the program ships, by name: the default settings, the
# pictures and the sounds they name. Whatever else lies in assets/ (capture
# frames left in assets/out/, a picture of one's own) is no part of an
# install, a package or the page. The icons go their own ways.
set(VERLET_SHIPPED_PICTURES background.png ball.png spring.png stick.png woodcircle.png)
set(VERLET_SHIPPED_SOUNDS bounce.wav knock.wav thud.wav)
set(VERLET_SHIPPED_ASSETS gamesettings.xml ${VERLET_SHIPPED_PICTURES} ${VERLET_SHIPPED_SOUNDS})

# Installs the shipped files of assetsDir into destination.
function(verlet_install_assets assetsDir destination)
    list(TRANSFORM VERLET_SHIPPED_ASSETS PREPEND ${assetsDir}/ OUTPUT_VARIABLE files)
    install(FILES ${files} DESTINATION ${destination})
endfunction()
