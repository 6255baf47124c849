// The game's own texts in Spanish, as a language file holds them without the final "@"
// ("|" is a line break). A language file overrides any of them; a missing file or key keeps these.
#include "game/frontend/language.h"

namespace game {
namespace {

// The order of these entries fixes each text's index in `Language::texts_` and the order in which
// `SaveLanguage` writes keys. If a section and key ever appeared twice, only the first entry would
// be found by `Text`. Each value goes through `FromLngText` with an "@" appended: trailing blanks
// such as those in m1 and m37 are kept, and blanks after a "|" are dropped. For example, m105's
// "%d | pero" becomes "%d \npero". The "%d", "%s" and "%t" marks pass through unchanged.
constexpr LanguageText kDefaults[] = {
    // Button captions.
    {"Botones", "b1", "aceptar"},
    {"Botones", "b2", "cancelar"},
    {"Botones", "b3", "si"},
    {"Botones", "b4", "no"},
    {"Botones", "b5", "reintentar"},
    {"Botones", "b6", "salir"},
    {"Botones", "b7", "ayuda"},
    {"Botones", "b8", "privado"},
    {"Botones", "b9", "reiniciar"},
    {"Botones", "b10", "chat"},
    {"Botones", "b11", "jugar"},
    {"Botones", "b12", "fase"},
    // Messages, questions, status texts and HUD words.
    {"Mensajes", "m1", "no se encuentra el fichero "},
    {"Mensajes", "m2", "debe especificar el nombre de usuario."},
    {"Mensajes", "m3", "debe especificar la contraseña anterior."},
    {"Mensajes", "m4", "debe especificar la nueva contraseña."},
    {"Mensajes", "m5", "las contraseñas no coinciden."},
    {"Mensajes", "m6", "es preciso indicar el nombre del jugador."},
    {"Mensajes", "m7", "cargando lenguaje..."},
    {"Mensajes", "m8", "error al eliminar los eventos de creación de enemigos de la fase."},
    {"Mensajes", "m9", "error al eliminar los eventos de la fase."},
    {"Mensajes", "m10", "error al cargar los eventos de la fase."},
    {"Mensajes", "m11", "error al ordenar los eventos de los enemigos de la fase."},
    {"Mensajes", "m12", "error al ordenar los eventos de la fase."},
    {"Mensajes", "m13", "esta fase está hecha con una versión anterior no compatible.|descarga la nueva versión de esta fase."},
    {"Mensajes", "m14", "esta fase está hecha con una versión más nueva.|descarga la nueva versión del juego."},
    {"Mensajes", "m15", "esta fase está manipulada."},
    {"Mensajes", "m16", "error al leer el fichero de configuración de la fase."},
    {"Mensajes", "m17", "error al cargar los enemigos de la fase."},
    {"Mensajes", "m18", "error al cargar la música:"},
    {"Mensajes", "m19", "error al cargar los gráficos de la fase."},
    {"Mensajes", "m20", "error al cargar los fondos de la fase."},
    {"Mensajes", "m21", "error al abrir el fichero de la fase."},
    {"Mensajes", "m22", "error al cargar el decorado de la fase."},
    {"Mensajes", "m23", "error al ordenar los objetos de la fase."},
    {"Mensajes", "m24", "¿ desea salir del juego ?"},
    {"Mensajes", "m25", "error al entrar un jugador."},
    {"Mensajes", "m26a", "la version del juego no coincide.|el servidor tiene la version "},
    {"Mensajes", "m26b", " y esta version es la "},
    {"Mensajes", "m27", "hay jugadores que no tiene esta fase y no pueden jugar ella.|¿ jugar de todas formas dejando algunos jugadores fuera ?"},
    {"Mensajes", "m28", "todavía hay jugadores pasándose la fase.|¿ desea cerrar la sesión ?"},
    {"Mensajes", "m29", "la fase seleccionada ya la ha superado."},
    {"Mensajes", "m30", "aún no tiene suficiente nivel para elegir esta fase."},
    {"Mensajes", "m31", "todavía hay jugadores pasándose la fase.|¿ desea cambiar la fase a todos los jugadores ?"},
    {"Mensajes", "m32", "error al cargar la fase."},
    {"Mensajes", "m33", "es preciso indicar una direccion IP a la que unirse."},
    {"Mensajes", "m34", "error al crear la sesión."},
    {"Mensajes", "m35", "no se puede conectar a la partida o ya no existe."},
    {"Mensajes", "m36", "¿ quiere abandonar la partida ?"},
    {"Mensajes", "m37", "no hay ningún jugador con el nombre "},
    {"Mensajes", "m38", "el servidor de las partidas no responde. intentelo mas tarde.||la partida se ha creado pero no esta visible en internet.|indique su direccion IP a los jugadores."},
    {"Mensajes", "m39", "no se puede publicar la partida en internet."},
    {"Mensajes", "m40", "desactivado el chat."},
    {"Mensajes", "m41", "activado el chat."},
    {"Mensajes", "m42a", "el jugador "},
    {"Mensajes", "m42b", " se ha unido a la sesión."},
    {"Mensajes", "m42c", " ha dejado la sesión."},
    {"Mensajes", "m42d", " pasa a ser el servidor de la sesión."},
    {"Mensajes", "m42e", " no tiene la fase"},
    {"Mensajes", "m42f", " tiene la fase"},
    {"Mensajes", "m42g", "manipulada."},
    {"Mensajes", "m42h", " ha caido de la partida."},
    {"Mensajes", "m42i", " ha sido desconectado por problemas."},
    {"Mensajes", "m42j", " ha sido expulsado la partida"},
    {"Mensajes", "m43", "la sesión se ha cerrado."},
    {"Mensajes", "m44", "la sesión se ha perdido."},
    {"Mensajes", "m45", "DESCONOCIDO"},
    {"Mensajes", "m46", "todos han acabado, resumen de partida."},
    {"Mensajes", "m47", "este equipo pasa a ser el servidor de la sesión."},
    {"Mensajes", "m48", "seleccione una fase primero."},
    {"Mensajes", "m49", "la fase seleccionada ya la han superado."},
    {"Mensajes", "m50", "aún no tienen suficiente nivel para elegir esta fase."},
    {"Mensajes", "m51", "ya ha acabado su partida en esta fase.|espere que acaben el resto de jugadores."},
    {"Mensajes", "m52", "no tiene la fase que ha seleccionado el servidor."},
    {"Mensajes", "m53", "espera a que el servidor inicie la partida."},
    {"Mensajes", "m54", "cargando la fase "},
    {"Mensajes", "m55", "capturando pantalla..."},
    {"Mensajes", "m56", "creando la  sesión..."},
    {"Mensajes", "m57", "uniendonos a la sesión..."},
    {"Mensajes", "m58", "esperando respuesta de los jugadores que están en la partida..."},
    {"Mensajes", "m59", "cerrando..."},
    {"Mensajes", "m60", "borrando la partida de internet..."},
    {"Mensajes", "m61", "publicando la partida en internet..."},
    {"Mensajes", "m62", "preparando la descarga..."},
    {"Mensajes", "m63", "OFFLINE"},
    {"Mensajes", "m64", "UNIRSE ONLINE"},
    {"Mensajes", "m65", "CREAR ONLINE"},
    {"Mensajes", "m66", "RECORDS"},
    {"Mensajes", "m67", "OPCIONES"},
    {"Mensajes", "m68", "SALIR"},
    {"Mensajes", "m69", "el nombre del jugador no puede contener espacios."},
    {"Mensajes", "m70", "la contraseña no puede contener espacios."},
    {"Mensajes", "m71", "buscando partidas en internet..."},
    {"Mensajes", "m72", "no se puede acceder al servidor de las partidas."},
    {"Mensajes", "m73", "no hay partidas creadas."},
    {"Mensajes", "m74", "una de las partidas encontradas es erronea."},
    {"Mensajes", "m75", "cambiando la contraseña..."},
    {"Mensajes", "m76", "no se puede acceder al servidor, inténtelo más tarde."},
    {"Mensajes", "m77", "error al cambiar la contraseña."},
    {"Mensajes", "m78", "la contraseña se ha cambiado correctamente."},
    {"Mensajes", "m79", "el nombre de usuario o contraseña no es válido."},
    {"Mensajes", "m80", "debe especificar todos los datos."},
    {"Mensajes", "m81", "error desconocido."},
    {"Mensajes", "m82", "comunicación con la web deshabilitada temporalmente.|se puede seguir jugando online especificando la IP del servidor."},
    {"Mensajes", "m82b", "el servicio online no está disponible en este momento.|inténtelo de nuevo dentro de unos minutos."},
    {"Mensajes", "m83", "la versión del juego es antigua.|¿ descargar la versión nueva ?."},
    {"Mensajes", "m84", "no existe el nombre de usuario especificado.|¿ desea registrarse ahora ?"},
    {"Mensajes", "m85", "la contraseña no es correcta"},
    {"Mensajes", "m86", "error al subir la puntuación a la web"},
    {"Mensajes", "m87", "la puntuación se ha manipulado"},
    {"Mensajes", "m88", "la fase se ha manipulado"},
    {"Mensajes", "m89", "no existe la fase en la web"},
    {"Mensajes", "m90", "la versión de la fase es antigua|¿ descargar la nueva versión de la fase ?"},
    {"Mensajes", "m91", "MISIÓN COMPLETADA"},
    {"Mensajes", "m92", "MISIÓN FALLADA"},
    {"Mensajes", "m93", "MISIÓN ABORTADA"},
    {"Mensajes", "m94", "¿ quiere salir o reiniciar la partida ?"},
    {"Mensajes", "m95", "reiniciando la partida..."},
    {"Mensajes", "m96", "la puntuación no se ha subido a la web por usar cheats"},
    {"Mensajes", "m97", "use derecha e izquierda para navegar entre los menús, arriba y abajo para cambiar de fase y el botón de disparo para seleccionar la opción"},
    {"Mensajes", "m98", "NIVEL"},
    {"Mensajes", "m99", "error al inicializar el sonido "},
    {"Mensajes", "m100", "error al cargar el sonido: "},
    {"Mensajes", "m101", "error al cargar el gráfico: "},
    {"Mensajes", "m102", "la partida ha sido cerrada por el servidor"},
    {"Mensajes", "m103", "comprobando si la partida es accesible desde internet."},
    {"Mensajes", "m104", "la partida no es accesible desde Internet.|revise que tenga el puerto %d TCP del router abierto|y cree una excepción en el cortafuegos para el juego."},
    {"Mensajes", "m105", "está intentando entrar un jugador con el nombre %d | pero ese nombre ya existe en la partida."},
    {"Mensajes", "m106", "en la partida ya hay un jugador con el nombre %d."},
    {"Mensajes", "m107", "no se puede abrir la ventana web: la página se abre en el navegador."},
    {"Mensajes", "m108", "escribes demasiado deprisa: algunas de tus líneas no han llegado a los demás."},
    // The marks after the places 1 ... 8 of the results, separated by commas.
    {"Mensajes", "m109", "º,º,º,º,º,º,º,º"},
    // A stage travelling with an online session (the room's question, its bar, the reasons a transfer stops).
    {"Mensajes", "m110", "el anfitrión ofrece la fase \"%d\" (%s KB). F7: recibirla, F8: no."},
    {"Mensajes", "m111", "recibiendo la fase \"%d\":"},
    {"Mensajes", "m112", "fase \"%d\" recibida e instalada."},
    {"Mensajes", "m113", "el anfitrión envió un nombre de archivo no permitido."},
    {"Mensajes", "m114", "la fase pasa del tamaño permitido (64 MB)."},
    {"Mensajes", "m115", "la fase tiene demasiados archivos (500 como mucho)."},
    {"Mensajes", "m116", "los datos llegaron incompletos o desordenados."},
    {"Mensajes", "m117", "los archivos no corresponden a la fase anunciada."},
    {"Mensajes", "m118", "no se puede escribir en la carpeta de fases."},
    {"Mensajes", "m119", "la transferencia ha tardado demasiado."},
    // A record upload whose replay was refused (*ERR10*, *ERR11*), after m86.
    {"Mensajes", "m120", "la repetición no llega a esta puntuación en esta fase."},
    {"Mensajes", "m121", "la repetición está dañada, es demasiado grande o no se ha podido comprobar."},
    // The menu's replays window (F6): its title, and the notice when there is none.
    {"Mensajes", "m122", "repeticiones: fase, jugador, puntos, fecha (Enter la muestra, Escape vuelve)"},
    {"Mensajes", "m123", "todavía no hay repeticiones: cada fase jugada sin conexión deja una."},
    {"Mensajes", "m140", "el anfitrión ha dejado de enviarla."},
    {"Mensajes", "m141", "la has rechazado."},
    {"Mensajes", "m142", "no se ha recibido la fase \"%d\":"},
    {"Mensajes", "m143", "el anfitrión no comparte la fase \"%d\"."},
    {"Mensajes", "m144", "%d está recibiendo la fase."},
    {"Mensajes", "m145", "%d no quiere recibir la fase."},
    {"Mensajes", "m146", "%d ya tiene la fase."},
    {"Mensajes", "m147", "ya tienes esta fase en la carpeta \"%d\"."},
    {"Mensajes", "m148", "recibir fases de otros jugadores está desactivado (RecibirFases)."},
    // Online: why the host turned a joining player away (m160-m164); a link not heard from
    // (m165: %d who, %t seconds; m166 the host before its name is known).
    {"Mensajes", "m160", "la partida está completa: ya hay ocho jugadores."},
    {"Mensajes", "m161", "el anfitrión está admitiendo a otros jugadores que llegan a la vez.|inténtelo de nuevo en unos segundos."},
    {"Mensajes", "m162", "el anfitrión ha cerrado la partida."},
    {"Mensajes", "m163", "el anfitrión no acepta ese nombre de jugador."},
    {"Mensajes", "m164", "el anfitrión no ha recibido su nombre a tiempo."},
    {"Mensajes", "m165", "%d no responde desde hace %t s"},
    {"Mensajes", "m166", "el anfitrión"},
    // Texts of play: the F2 help, a replay's label and keys, the room's marks over a stage's preview.
    {"Textos", "t1", "CÓMO SE JUEGA"},
    {"Textos", "t2", "VOLAR"},
    {"Textos", "t3", "DISPARAR: PULSA Y SUELTA|(MANTENIDO, SÓLO VUELVE A DISPARAR CUANDO TUS DISPAROS SE HAN IDO)"},
    {"Textos", "t4", "TOMAR LA MEJORA BAJO EL CURSOR DE LA BARRA"},
    {"Textos", "t5", "(CADA CÁPSULA AVANZA EL CURSOR UNA CASILLA)"},
    {"Textos", "t6", "AVANCE MÁS LENTO / MÁS RÁPIDO"},
    {"Textos", "t7", "TECLAS"},
    {"Textos", "t8", "PAUSA"},
    {"Textos", "t9", "AYUDA"},
    {"Textos", "t10", "NOMBRES DE LOS JUGADORES"},
    {"Textos", "t11", "VER EL CHAT"},
    {"Textos", "t12", "ESCRIBIR EN EL CHAT"},
    {"Textos", "t13", "CAPTURAR LA PANTALLA"},
    {"Textos", "t14", "VER FPS"},
    {"Textos", "t15", "SALIR"},
    {"Textos", "t16", "JUGADOR ANTERIOR"},
    {"Textos", "t17", "JUGADOR SIGUIENTE"},
    {"Textos", "t18", "PANTALLA COMPLETA"},
    {"Textos", "t19", "REPETICIÓN"},
    {"Textos", "t20", "VELOCIDAD NORMAL, DOBLE, CUÁDRUPLE"},
    {"Textos", "t21", "10 S ATRÁS"},
    {"Textos", "t22", "10 S ADELANTE"},
    {"Textos", "t23", "DESDE EL PRINCIPIO"},
    {"Textos", "t24", "PARAR"},
    {"Textos", "t25", "SUPERADA"},
    {"Textos", "t26", "BLOQUEADA"},
    {"Textos", "t27", "SIN FASE"},
    // Options window, with the label or button that shows each text (the shadow labels
    // l_Online2, l_Opciones2, l_Lenguaje2 and l_Controles2 repeat their partners' texts).
    {"Opciones", "l1", "información online"},  // l_Online1
    {"Opciones", "l3", "usuario"},  // l_Usuario
    {"Opciones", "l4", "contraseña"},  // l_Contrasenya
    {"Opciones", "l5", "recordar contraseña"},  // l_Recordar
    {"Opciones", "l6", "nueva cont."},  // l_Nueva
    {"Opciones", "l7", "confirmar"},  // l_Confirmar
    {"Opciones", "l8", "opciones"},  // l_Opciones1
    {"Opciones", "l9", "subir records de offline"},  // l_Subir
    {"Opciones", "l10", "pais"},  // l_Pais
    {"Opciones", "l11", "lenguaje"},  // l_Lenguaje1
    {"Opciones", "l12", "controles"},  // l_Controles1
    {"Opciones", "l13", "joystick id"},  // l_Joystick
    {"Opciones", "l14", "arriba"},  // l_Arriba
    {"Opciones", "l15", "abajo"},  // l_Abajo
    {"Opciones", "l16", "izquierda"},  // l_Izquierda
    {"Opciones", "l17", "derecha"},  // l_Derecha
    {"Opciones", "l18", "disparo"},  // l_Disparo
    {"Opciones", "l19", "arma"},  // l_Arma
    {"Opciones", "l20", "velocidad"},  // l_Velocidad
    {"Opciones", "l21", "volumen musica"},  // l_Musica
    {"Opciones", "l22", "volumen sonidos"},  // l_Sonidos
    {"Opciones", "l23", "invertir direc."},  // l_Invertir
    {"Opciones", "l24", "puerto TCP"},  // l_Puerto
    {"Opciones", "l25", "aceleración hardware"},  // l_do3d
    {"Opciones", "l26", "efectos de luces"},  // l_Alpha
    {"Opciones", "l27", "objetos  transparentes"},  // l_Transparencias
    {"Opciones", "l28", "alta prioridad"},  // l_Prioridad
    {"Opciones", "l29", "panorámico 16:9"},  // l_Panoramico
    {"Opciones", "l30", "ventanas transparentes"},  // l_VTransparentes
    {"Opciones", "b1", "guardar"},  // sb_Guardar
    {"Opciones", "b2", "cancelar"},  // sb_Cancelar
    {"Opciones", "b3", "cambiar contraseña"},  // sb_Cambiar
    {"Opciones", "b4", "click aquí para registrarse"},  // sb_Registrarse
    // Log-in window (l_titulo2 repeats l_titulo1).
    {"Conectarse", "l1", "información online"},  // l_titulo1
    {"Conectarse", "l2", "usuario"},  // l_nombre
    {"Conectarse", "l3", "contraseña"},  // l_clave
    {"Conectarse", "l4", "recordar contraseña"},  // l_recordar
    {"Conectarse", "l5", "click aquí para registrarse"},  // l_registrarse
    {"Conectarse", "b1", "conectarse"},  // sb_Conectar
    {"Conectarse", "b2", "cancelar"},  // sb_Cancelar
    // Online games list window.
    {"PartidasOnline", "l1", "fase"},  // l_tfase
    {"PartidasOnline", "l2", "nivel"},  // l_tnivel
    {"PartidasOnline", "l3", "servidor"},  // l_tservidor
    {"PartidasOnline", "l4", "sesión"},  // l_tsesion
    {"PartidasOnline", "l5", "jugadores"},  // l_tjugadores
    {"PartidasOnline", "l6", "conexión directa:"},  // l_Directo
    {"PartidasOnline", "l7", "IP"},  // l_Ip
    {"PartidasOnline", "l8", "Puerto"},  // l_Puerto
    {"PartidasOnline", "b1", "unirse"},  // sb_Unirse
    {"PartidasOnline", "b2", "buscar"},  // sb_Buscar
    {"PartidasOnline", "b3", "cancelar"},  // sb_Cancelar
};

}  // namespace

// The span views a static array of string literals, so the span and every `string_view` in it stay
// valid for the whole run.
std::span<const LanguageText> DefaultLanguageTexts() { return kDefaults; }

}  // namespace game
