<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ru" sourcelanguage="en">
<context>
    <name>CheckReport</name>
    <message>
        <source>not a regular file: a save is refused</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the file has no write permission: a save is refused</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the file cannot be written (%1): a save is refused</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>its folder cannot be written (%1): a save is refused</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1: %2 records read</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1: missing, an empty table</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1: cannot be read (%2)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>  reading ended early at line %1: %2 bytes left unread</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>  record %1 is left out by a save: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>  record %1: key %2 is also the key of record %3, so nothing can refer to record %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source> (line %1)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>  record %1%2: %3 %4 names no record of %5</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>  a save is refused: %1 cannot be read</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>  record %1: field %2 holds %3 bytes, more than a text can hold (%4 at most): the window shows it empty and --export-csv refuses the table</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Registry in %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Saving every table would keep every record.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Saving would not keep every record of: %1.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>CommandLine</name>
    <message>
        <source>Try &apos;%1 --help&apos; for more information.
</source>
        <translation type="unfinished"></translation>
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
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Displays this help.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Opens no window: reads the six tables of FOLDER and reports what a save would lose (rows left out and why, reading that ended early, files that cannot be replaced), duplicate keys and references that name nothing. Exits with 0 when saving every table would keep every record, else 1.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The form of the --check report: text (the default) or json.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Opens no window: writes TABLE as the window shows it to FILE, the first argument, as UTF-8 CSV with a header row (&quot;-&quot;: standard output). TABLE is one of %1.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Opens no window: makes the registry&apos;s tables in DATABASE, or brings tables an older version made up to this one&apos;s.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Opens no window: loads the six table files of FOLDER into DATABASE, the first argument, which must hold no rows yet; in one transaction.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Opens no window: writes the six tables of DATABASE into FOLDER, the first argument, as a save of each table writes them.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The folder that holds the table files; the working directory if none is given.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>--check and --export-csv cannot be given together.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>--init-database, --import, --export, --check and --export-csv are one at a time.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>--init-database takes no FOLDER.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>--import FOLDER needs one DATABASE.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>--export DATABASE needs one FOLDER.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>--format is for --check.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>--format is text or json, not &apos;%1&apos;.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>no table &apos;%1&apos;; the tables are %2.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>--export-csv needs a FILE.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>one folder at most, not %1.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>--export-csv works on a folder.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>cannot open the folder &apos;%1&apos;: %2</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>CsvExport</name>
    <message>
        <source>cannot read %1: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1: reading ended early at line %2 (%3 bytes left unread); the records before it are exported</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>cannot export %1: record %2, field %3 holds %4 bytes, more than a text can hold (%5 at most); nothing was written</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>cannot write the CSV to standard output: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>cannot write &apos;%1&apos;: %2</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>DatabaseCommands</name>
    <message>
        <source>%1: missing, an empty table</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source> (reading ended early at line %1: %2 bytes left out)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1: not written (%2)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1: %2 records written</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>, %1 rows left out by the table&apos;s rule</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>cannot connect to the database: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>cannot make the registry&apos;s tables in %1: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The registry&apos;s tables (schema version %1) are in %2.
</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>nothing imported into %1: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Imported %1 into %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>nothing exported from %1: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Exported %1 into %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>cannot make a temporary folder for the check</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>cannot read %1: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>not a database command</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>main</name>
    <message>
        <source>vehicle-registry: cannot write %1 to standard output: %2
</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the report</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the CSV</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the text</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>vehicle-registry: cannot open the window: there is no display to connect to. --check and --export-csv work without a window.
</source>
        <translation type="unfinished"></translation>
    </message>
</context>
</TS>
