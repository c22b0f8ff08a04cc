<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="es_ES">
<context>
    <name>LibraryWindow</name>
    <message>
        <source>Tessary Library</source>
        <translation>Biblioteca Tessary</translation>
    </message>
</context>
<context>
    <name>main</name>
    <message>
        <source>Set log level. Valid values: trace, info, debug, warn, error.</source>
        <translation>Establece el nivel de registro. Valores válidos: trace, info, debug, warn, error.</translation>
    </message>
    <message>
        <source>7z lib not found</source>
        <translation>No se encontró la biblioteca 7z</translation>
    </message>
    <message>
        <source>unable to load 7z lib from ./utils</source>
        <translation>no se pudo cargar la biblioteca 7z desde ./utils</translation>
    </message>
</context>
</TS>
