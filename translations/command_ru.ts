<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ru" sourcelanguage="en">
<context>
    <name>CheckReport</name>
    <message>
        <source>not a regular file: a save is refused</source>
        <translation>не обычный файл: сохранение будет отклонено</translation>
    </message>
    <message>
        <source>the file has no write permission: a save is refused</source>
        <translation>у файла нет права на запись: сохранение будет отклонено</translation>
    </message>
    <message>
        <source>the file cannot be written (%1): a save is refused</source>
        <translation>файл нельзя записать (%1): сохранение будет отклонено</translation>
    </message>
    <message>
        <source>its folder cannot be written (%1): a save is refused</source>
        <translation>в его папку нельзя записывать (%1): сохранение будет отклонено</translation>
    </message>
    <message>
        <source>%1: %2 records read</source>
        <translation>%1: прочитано записей: %2</translation>
    </message>
    <message>
        <source>%1: missing, an empty table</source>
        <translation>%1: файла нет, таблица пуста</translation>
    </message>
    <message>
        <source>%1: cannot be read (%2)</source>
        <translation>%1: не читается (%2)</translation>
    </message>
    <message>
        <source>  reading ended early at line %1: %2 bytes left unread</source>
        <translation>  чтение закончилось раньше, в строке %1: не прочитано байт: %2</translation>
    </message>
    <message>
        <source>  record %1 is left out by a save: %2</source>
        <translation>  запись %1 не войдёт в сохранение: %2</translation>
    </message>
    <message>
        <source>  record %1: key %2 is also the key of record %3, so nothing can refer to record %1</source>
        <translation>  запись %1: ключ %2 — также ключ записи %3, поэтому на запись %1 ничто не может ссылаться</translation>
    </message>
    <message>
        <source> (line %1)</source>
        <translation> (строка %1)</translation>
    </message>
    <message>
        <source>  record %1%2: %3 %4 names no record of %5</source>
        <translation>  запись %1%2: %3 %4 не называет ни одной записи в %5</translation>
    </message>
    <message>
        <source>  a save is refused: %1 cannot be read</source>
        <translation>  сохранение будет отклонено: %1 не читается</translation>
    </message>
    <message>
        <source>  record %1: field %2 holds %3 bytes, more than a text can hold (%4 at most): the window shows it empty and --export-csv refuses the table</source>
        <translation>  запись %1: в поле %2 байт: %3 — больше, чем вмещает текст (не больше %4): окно показывает его пустым, а --export-csv отказывается выгружать таблицу</translation>
    </message>
    <message>
        <source>Registry in %1</source>
        <translation>Реестр в %1</translation>
    </message>
    <message>
        <source>Saving every table would keep every record.</source>
        <translation>Сохранение всех таблиц сохранит все записи.</translation>
    </message>
    <message>
        <source>Saving would not keep every record of: %1.</source>
        <translation>Сохранение потеряет записи в: %1.</translation>
    </message>
</context>
<context>
    <name>CommandLine</name>
    <message>
        <source>Try &apos;%1 --help&apos; for more information.
</source>
        <translation>Подробнее: «%1 --help».
</translation>
    </message>
    <message>
        <source>The registry of motor vehicles and their owners: six tables, each a text
file in one folder, shown and edited in a window.

  %1 [FOLDER]                         the window
  %1 --check [--format=json] [FOLDER] a report, no window
  %1 --export-csv TABLE FILE [FOLDER] one table as CSV, no window

A registry may also live in PostgreSQL: DATABASE is a connection URI
(postgresql://clerk@office/registry) or libpq settings (service=registry);
passwords come from ~/.pgpass or PGPASSFILE, never the command line.

  %1 DATABASE                         the window on the database
  %1 --check [--format=json] DATABASE a report on the database
  %1 --init-database DATABASE         makes or upgrades its tables
  %1 --import FOLDER DATABASE         a folder into an empty database
  %1 --export DATABASE FOLDER         the database into a folder</source>
        <translation>Реестр транспортных средств и их владельцев: шесть таблиц, каждая — текстовый
файл в одной папке; окно показывает их и даёт править.

  %1 [ПАПКА]                          окно
  %1 --check [--format=json] [ПАПКА]  отчёт, без окна
  %1 --export-csv ТАБЛИЦА ФАЙЛ [ПАПКА] одна таблица в CSV, без окна

Реестр может храниться и в PostgreSQL: БАЗА — адрес подключения
(postgresql://clerk@office/registry) или настройки libpq (service=registry);
пароли берутся из ~/.pgpass или PGPASSFILE, никогда из командной строки.

  %1 БАЗА                             окно на базе данных
  %1 --check [--format=json] БАЗА     отчёт о базе данных
  %1 --init-database БАЗА             создаёт или обновляет её таблицы
  %1 --import ПАПКА БАЗА              папку в пустую базу данных
  %1 --export БАЗА ПАПКА              базу данных в папку</translation>
    </message>
    <message>
        <source>Displays this help.</source>
        <translation>Показывает эту справку.</translation>
    </message>
    <message>
        <source>Opens no window: reads the six tables of FOLDER and reports what a save would lose (rows left out and why, reading that ended early, files that cannot be replaced), duplicate keys and references that name nothing. Exits with 0 when saving every table would keep every record, else 1.</source>
        <translation>Без окна: читает шесть таблиц ПАПКИ и сообщает, что потеряло бы сохранение (строки, которые не войдут, и почему; чтение, закончившееся раньше; файлы, которые нельзя заменить), повторяющиеся ключи и ссылки, которые ничего не называют. Код выхода 0, если сохранение всех таблиц сохранит все записи, иначе 1.</translation>
    </message>
    <message>
        <source>The form of the --check report: text (the default) or json.</source>
        <translation>Вид отчёта --check: text (по умолчанию) или json.</translation>
    </message>
    <message>
        <source>Opens no window: writes TABLE as the window shows it to FILE, the first argument, as UTF-8 CSV with a header row (&quot;-&quot;: standard output). TABLE is one of %1.</source>
        <translation>Без окна: записывает ТАБЛИЦУ, как её показывает окно, в ФАЙЛ (первый аргумент) как CSV в UTF-8 со строкой заголовков («-» — стандартный вывод). ТАБЛИЦА — одна из: %1.</translation>
    </message>
    <message>
        <source>Opens no window: makes the registry&apos;s tables in DATABASE, or brings tables an older version made up to this one&apos;s.</source>
        <translation>Без окна: создаёт таблицы реестра в БАЗЕ или обновляет таблицы, созданные прежней версией, до этой.</translation>
    </message>
    <message>
        <source>Opens no window: loads the six table files of FOLDER into DATABASE, the first argument, which must hold no rows yet; in one transaction.</source>
        <translation>Без окна: загружает шесть файлов таблиц ПАПКИ в БАЗУ (первый аргумент), в которой ещё не должно быть строк; одной транзакцией.</translation>
    </message>
    <message>
        <source>Opens no window: writes the six tables of DATABASE into FOLDER, the first argument, as a save of each table writes them.</source>
        <translation>Без окна: записывает шесть таблиц БАЗЫ в ПАПКУ (первый аргумент) так, как их записывает сохранение каждой таблицы.</translation>
    </message>
    <message>
        <source>--check and --export-csv cannot be given together.</source>
        <translation>--check и --export-csv нельзя задать вместе.</translation>
    </message>
    <message>
        <source>--init-database, --import, --export, --check and --export-csv are one at a time.</source>
        <translation>--init-database, --import, --export, --check и --export-csv задаются по одному.</translation>
    </message>
    <message>
        <source>--init-database takes no FOLDER.</source>
        <translation>--init-database не принимает ПАПКУ.</translation>
    </message>
    <message>
        <source>--import FOLDER needs one DATABASE.</source>
        <translation>--import ПАПКА требует одну БАЗУ.</translation>
    </message>
    <message>
        <source>--export DATABASE needs one FOLDER.</source>
        <translation>--export БАЗА требует одну ПАПКУ.</translation>
    </message>
    <message>
        <source>--format is for --check.</source>
        <translation>--format — только для --check.</translation>
    </message>
    <message>
        <source>--format is text or json, not &apos;%1&apos;.</source>
        <translation>--format — это text или json, а не «%1».</translation>
    </message>
    <message>
        <source>no table &apos;%1&apos;; the tables are %2.</source>
        <translation>нет таблицы «%1»; таблицы: %2.</translation>
    </message>
    <message>
        <source>--export-csv needs a FILE.</source>
        <translation>--export-csv требует ФАЙЛ.</translation>
    </message>
    <message>
        <source>one folder at most, not %1.</source>
        <translation>не больше одной папки, а не %1.</translation>
    </message>
    <message>
        <source>--export-csv works on a folder.</source>
        <translation>--export-csv работает с папкой.</translation>
    </message>
    <message>
        <source>cannot open the folder &apos;%1&apos;: %2</source>
        <translation>не удаётся открыть папку «%1»: %2</translation>
    </message>
    <message>
        <source>The folder that holds the table files. Without it the window opens the folder it used last (the working directory the first time), --check and --export-csv the working directory.</source>
        <translation>Папка с файлами таблиц. Без неё окно открывает папку, с которой работало в последний раз (в первый раз — рабочую папку), а --check и --export-csv — рабочую папку.</translation>
    </message>
</context>
<context>
    <name>CsvExport</name>
    <message>
        <source>cannot read %1: %2</source>
        <translation>не удаётся прочитать %1: %2</translation>
    </message>
    <message>
        <source>%1: reading ended early at line %2 (%3 bytes left unread); the records before it are exported</source>
        <translation>%1: чтение закончилось раньше, в строке %2 (не прочитано байт: %3); записи до неё выгружены</translation>
    </message>
    <message>
        <source>cannot export %1: record %2, field %3 holds %4 bytes, more than a text can hold (%5 at most); nothing was written</source>
        <translation>не удаётся выгрузить %1: запись %2, в поле %3 байт: %4 — больше, чем вмещает текст (не больше %5); ничего не записано</translation>
    </message>
    <message>
        <source>cannot write the CSV to standard output: %1</source>
        <translation>не удаётся записать CSV в стандартный вывод: %1</translation>
    </message>
    <message>
        <source>cannot write &apos;%1&apos;: %2</source>
        <translation>не удаётся записать «%1»: %2</translation>
    </message>
</context>
<context>
    <name>DatabaseCommands</name>
    <message>
        <source>%1: missing, an empty table</source>
        <translation>%1: файла нет, таблица пуста</translation>
    </message>
    <message>
        <source> (reading ended early at line %1: %2 bytes left out)</source>
        <translation> (чтение закончилось раньше, в строке %1: не взято байт: %2)</translation>
    </message>
    <message>
        <source>%1: not written (%2)</source>
        <translation>%1: не записан (%2)</translation>
    </message>
    <message>
        <source>%1: %2 records written</source>
        <translation>%1: записано записей: %2</translation>
    </message>
    <message>
        <source>, %1 rows left out by the table&apos;s rule</source>
        <translation>, строк не взято по правилу таблицы: %1</translation>
    </message>
    <message>
        <source>cannot connect to the database: %1</source>
        <translation>не удаётся подключиться к базе данных: %1</translation>
    </message>
    <message>
        <source>cannot make the registry&apos;s tables in %1: %2</source>
        <translation>не удаётся создать таблицы реестра в %1: %2</translation>
    </message>
    <message>
        <source>The registry&apos;s tables (schema version %1) are in %2.
</source>
        <translation>Таблицы реестра (версия схемы %1) есть в %2.
</translation>
    </message>
    <message>
        <source>nothing imported into %1: %2</source>
        <translation>в %1 ничего не загружено: %2</translation>
    </message>
    <message>
        <source>Imported %1 into %2</source>
        <translation>%1 загружена в %2</translation>
    </message>
    <message>
        <source>nothing exported from %1: %2</source>
        <translation>из %1 ничего не выгружено: %2</translation>
    </message>
    <message>
        <source>Exported %1 into %2</source>
        <translation>%1 выгружена в %2</translation>
    </message>
    <message>
        <source>cannot make a temporary folder for the check</source>
        <translation>не удаётся создать временную папку для проверки</translation>
    </message>
    <message>
        <source>cannot read %1: %2</source>
        <translation>не удаётся прочитать %1: %2</translation>
    </message>
    <message>
        <source>not a database command</source>
        <translation>это не команда для базы данных</translation>
    </message>
</context>
<context>
    <name>main</name>
    <message>
        <source>vehicle-registry: cannot write %1 to standard output: %2
</source>
        <translation>vehicle-registry: не удаётся записать %1 в стандартный вывод: %2
</translation>
    </message>
    <message>
        <source>the report</source>
        <translation>отчёт</translation>
    </message>
    <message>
        <source>the CSV</source>
        <translation>CSV</translation>
    </message>
    <message>
        <source>the text</source>
        <translation>текст</translation>
    </message>
</context>
</TS>
