<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="ru">
<context>
    <name>Columns</name>
    <message>
        <source>Идентификатор</source>
        <translation>Identifier</translation>
    </message>
    <message>
        <source>Описание</source>
        <translation>Description</translation>
    </message>
    <message>
        <source>Название</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>Энергия сгорания, (Дж/кг)</source>
        <translation>Combustion energy (J/kg)</translation>
    </message>
    <message>
        <source>Номер талона</source>
        <translation>Certificate number</translation>
    </message>
    <message>
        <source>Дата прохождения</source>
        <translation>Date passed</translation>
    </message>
    <message>
        <source>Допуск к эксплуатации</source>
        <translation>Fit for use</translation>
    </message>
    <message>
        <source>Модель</source>
        <translation>Model</translation>
    </message>
    <message>
        <source>Марка</source>
        <translation>Make</translation>
    </message>
    <message>
        <source>Фирма</source>
        <translation>Manufacturer</translation>
    </message>
    <message>
        <source>Категория</source>
        <translation>Category</translation>
    </message>
    <message>
        <source>нет категории с таким идентификатором</source>
        <translation>no category has this identifier</translation>
    </message>
    <message>
        <source>Топливо</source>
        <translation>Fuel</translation>
    </message>
    <message>
        <source>нет топлива с таким названием (важны регистр букв и пробелы)</source>
        <translation>no fuel has this name (case and spaces matter)</translation>
    </message>
    <message>
        <source>Номер владельца</source>
        <translation>Owner number</translation>
    </message>
    <message>
        <source>Имя</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>Адрес</source>
        <translation>Address</translation>
    </message>
    <message>
        <source>Телефон</source>
        <translation>Phone</translation>
    </message>
    <message>
        <source>Это физ. лицо</source>
        <translation>Private person</translation>
    </message>
    <message>
        <source>Гос. номер</source>
        <translation>Plate</translation>
    </message>
    <message>
        <source>Номер тех. талона</source>
        <translation>Inspection certificate</translation>
    </message>
    <message>
        <source>нет техосмотра с таким номером талона</source>
        <translation>no inspection has this certificate number</translation>
    </message>
    <message>
        <source>нет модели с таким названием (важны регистр букв и пробелы)</source>
        <translation>no model has this name (case and spaces matter)</translation>
    </message>
    <message>
        <source>нет владельца с таким номером</source>
        <translation>no owner has this number</translation>
    </message>
</context>
<context>
    <name>ConflictDialog</name>
    <message>
        <source>Было при загрузке</source>
        <translation>When loaded</translation>
    </message>
    <message>
        <source>Теперь в файле</source>
        <translation>Now in the file</translation>
    </message>
    <message>
        <source>У вас</source>
        <translation>Yours</translation>
    </message>
    <message>
        <source>(записи не было)</source>
        <translation>(no record)</translation>
    </message>
    <message>
        <source>(запись удалена)</source>
        <translation>(record deleted)</translation>
    </message>
    <message>
        <source>Объединение: «%1»</source>
        <translation>Merge: “%1”</translation>
    </message>
    <message>
        <source>Эти записи изменены и здесь, и в файле другой программой (%1). Выберите для каждой, какой ей быть: стрелками к строке, затем Пробел или Enter.</source>
        <translation>These records were changed both here and in the file by another program (%1). Choose for each which version to keep: arrow keys to a line, then Space or Enter.</translation>
    </message>
    <message>
        <source>&amp;Объединить</source>
        <translation>&amp;Merge</translation>
    </message>
    <message>
        <source>Отмена</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Версия</source>
        <translation>Version</translation>
    </message>
</context>
<context>
    <name>DatabaseSession</name>
    <message>
        <source>Открыть &amp;базу данных…</source>
        <translation>Open &amp;database…</translation>
    </message>
    <message>
        <source>Реестр на сервере PostgreSQL, общий для многих клерков</source>
        <translation>A registry on a PostgreSQL server, shared by many clerks</translation>
    </message>
    <message>
        <source>Открыть базу данных</source>
        <translation>Open database</translation>
    </message>
    <message>
        <source>Адрес базы данных (postgresql://клерк@сервер/реестр) или имя службы из файла служб.
Пароль здесь не вводится: его берут из ~/.pgpass, переменных PG* или файла служб.</source>
        <translation>The database&apos;s address (postgresql://clerk@server/registry) or a service name from the service file.
No password is typed here: it comes from ~/.pgpass, the PG* variables or the service file.</translation>
    </message>
    <message>
        <source>База данных не открыта: %1</source>
        <translation>The database was not opened: %1</translation>
    </message>
    <message>
        <source> Сохранения других клерков не будут видны сразу: %1</source>
        <translation> Other clerks&apos; saves will not be seen at once: %1</translation>
    </message>
    <message>
        <source>Связь с базой данных для вестей о сохранениях потеряна: %1</source>
        <translation>The database connection that tells of saves was lost: %1</translation>
    </message>
    <message>
        <source>Таблицу «%1» сохранил другой клерк.</source>
        <translation>Another clerk saved the table “%1”.</translation>
    </message>
    <message>
        <source> «Перечитать» загрузит её (ваши правки вернёт Ctrl+Z), «Объединить» соединит его изменения с вашими.</source>
        <translation> “Reload” loads it (Ctrl+Z brings your edits back), “Merge” joins their changes with yours.</translation>
    </message>
    <message>
        <source> Отметки строк проверены заново.</source>
        <translation> The row marks were checked again.</translation>
    </message>
</context>
<context>
    <name>FindBar</name>
    <message>
        <source>Только совпадающие стро&amp;ки</source>
        <translation>Matching ro&amp;ws only</translation>
    </message>
    <message>
        <source>Не найдено</source>
        <translation>Not found</translation>
    </message>
    <message>
        <source>Строка с найденным среди строк, где оно есть</source>
        <translation>The found row among the rows that hold it</translation>
    </message>
    <message>
        <source>&amp;Найти:</source>
        <translation>&amp;Find:</translation>
    </message>
    <message>
        <source>Найти ранее (Shift+F3)</source>
        <translation>Find previous (Shift+F3)</translation>
    </message>
    <message>
        <source>Найти далее (F3)</source>
        <translation>Find next (F3)</translation>
    </message>
    <message>
        <source>Закрыть (Esc)</source>
        <translation>Close (Esc)</translation>
    </message>
    <message>
        <source>Все столбцы</source>
        <translation>All columns</translation>
    </message>
</context>
<context>
    <name>FolderOpening</name>
    <message>
        <source>её нет</source>
        <translation>it does not exist</translation>
    </message>
    <message>
        <source>это не папка</source>
        <translation>it is not a folder</translation>
    </message>
    <message>
        <source>нет доступа</source>
        <translation>access is denied</translation>
    </message>
    <message>
        <source>В папке «%1» нет ни одной таблицы реестра.</source>
        <translation>The folder “%1” holds none of the registry&apos;s tables.</translation>
    </message>
    <message>
        <source>Открыть папку с таблицами</source>
        <translation>Open the folder with the tables</translation>
    </message>
    <message>
        <source>Папка «%1», открытая в прошлый раз, недоступна: %2. Открыта рабочая папка.</source>
        <translation>The folder “%1” opened last time is not available: %2. The working folder is open.</translation>
    </message>
    <message>
        <source>Папку «%1» не открыть: %2.</source>
        <translation>The folder “%1” cannot be opened: %2.</translation>
    </message>
    <message>
        <source>Нет таблиц реестра</source>
        <translation>No registry tables</translation>
    </message>
    <message>
        <source>Можно начать здесь новый реестр (файлы таблиц появятся при первом сохранении) или выбрать другую папку.</source>
        <translation>You can start a new registry here (the table files appear at the first save) or choose another folder.</translation>
    </message>
    <message>
        <source>&amp;Выбрать другую папку…</source>
        <translation>&amp;Choose another folder…</translation>
    </message>
    <message>
        <source>&amp;Начать новый реестр здесь</source>
        <translation>&amp;Start a new registry here</translation>
    </message>
    <message>
        <source>Отмена</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Новый реестр в папке «%1»: файлы таблиц появятся при первом сохранении.</source>
        <translation>A new registry in the folder “%1”: the table files appear at the first save.</translation>
    </message>
</context>
<context>
    <name>GridFinder</name>
    <message>
        <source>Поиск</source>
        <translation>Find</translation>
    </message>
    <message>
        <source>Поиск продолжен с начала</source>
        <translation>Search continued from the top</translation>
    </message>
    <message>
        <source>Поиск продолжен с конца</source>
        <translation>Search continued from the bottom</translation>
    </message>
    <message>
        <source>%1 из %2</source>
        <translation>%1 of %2</translation>
    </message>
    <message>
        <source>строк: %1</source>
        <translation>rows: %1</translation>
    </message>
    <message>
        <source>фильтр: «%1»</source>
        <translation>filter: “%1”</translation>
    </message>
    <message>
        <source>сортировка: %1 %2</source>
        <translation>sorted by %1 %2</translation>
    </message>
</context>
<context>
    <name>JournalKeeping</name>
    <message>
        <source>Журнал несохранённых правок не записан: %1. Правка продолжается; Ctrl+S сохранит правки в таблицу.</source>
        <translation>The journal of unsaved edits was not written: %1. Editing goes on; Ctrl+S saves the edits to the table.</translation>
    </message>
    <message>
        <source>Несохранённые правки «%1» не читаются: файл %2 повреждён.</source>
        <translation>The unsaved edits of “%1” cannot be read: the file %2 is damaged.</translation>
    </message>
    <message>
        <source>восстановление правок</source>
        <translation>restoring edits</translation>
    </message>
    <message>
        <source>Восстановлены несохранённые правки «%1»: шагов правки %2, строк %3. Ctrl+S сохранит их, Ctrl+Z вернёт таблицу из файла.</source>
        <translation>Unsaved edits of “%1” restored: editing steps: %2, rows: %3. Ctrl+S saves them, Ctrl+Z brings the table back from the file.</translation>
    </message>
    <message>
        <source>Внимание: файл %1 изменён после начала правок; восстановлено шагов правки %2 из %3 поверх файла как он есть — проверьте строки перед сохранением. Правки сберегаются в журнале до сохранения, Ctrl+Z вернёт таблицу из файла.</source>
        <translation>Warning: the file %1 changed after the edits began; %2 of %3 editing steps were restored over the file as it is now — check the rows before saving. The edits are kept in the journal until a save; Ctrl+Z brings the table back from the file.</translation>
    </message>
</context>
<context>
    <name>KeyReferences</name>
    <message>
        <source>%1 и ещё %2</source>
        <translation>%1 and %2 more</translation>
    </message>
    <message>
        <source>папку сейчас сохраняет другая программа</source>
        <translation>another program is saving into the folder now</translation>
    </message>
    <message>
        <source>файл изменился, пока его читали</source>
        <translation>the file changed while it was being read</translation>
    </message>
    <message>
        <source>это не обычный файл</source>
        <translation>it is not a regular file</translation>
    </message>
    <message>
        <source>файл не заменён</source>
        <translation>the file was not replaced</translation>
    </message>
    <message>
        <source>Удаление строк</source>
        <translation>Deleting rows</translation>
    </message>
    <message>
        <source>Удалить строк: %1? На %2 ссылаются записи: %3. После сохранения эти ссылки никуда не будут вести.</source>
        <translation>Delete rows: %1? Records refer to %2: %3. After a save these references will lead nowhere.</translation>
    </message>
    <message>
        <source>&amp;Да</source>
        <translation>&amp;Yes</translation>
    </message>
    <message>
        <source>&amp;Нет</source>
        <translation>&amp;No</translation>
    </message>
    <message>
        <source>Изменить и ссылки на них? Изменены ключи, на которые ссылаются записи других таблиц: %1. Ссылаются: %2.</source>
        <translation>Change the references to them too? Keys that records of other tables refer to were changed: %1. Referring: %2.</translation>
    </message>
    <message>
        <source>%1Ссылки не будут изменены при %2: новый ключ уже есть у другой строки, и ссылки двух записей слились бы в одну. После сохранения они никуда не будут вести.</source>
        <translation>%1References to %2 will not be changed: another row already has the new key, and the references of two records would merge into one. After a save they will lead nowhere.</translation>
    </message>
    <message>
        <source>Изменённые ключи</source>
        <translation>Changed keys</translation>
    </message>
    <message>
        <source>&amp;Изменить и ссылки</source>
        <translation>&amp;Change the references too</translation>
    </message>
    <message>
        <source>&amp;Ссылки не менять</source>
        <translation>&amp;Leave the references</translation>
    </message>
    <message>
        <source>&amp;Отмена</source>
        <translation>&amp;Cancel</translation>
    </message>
    <message>
        <source> Ссылки других таблиц не изменены.</source>
        <translation> References in other tables were not changed.</translation>
    </message>
    <message>
        <source> В %1 изменены ссылки: %2.</source>
        <translation> References changed in %1: %2.</translation>
    </message>
    <message>
        <source> В %1 ссылки не изменены, файл как был: %2.</source>
        <translation> References in %1 were not changed, the file is as it was: %2.</translation>
    </message>
    <message>
        <source> Не просмотрены, ссылки в них прежние: %1.</source>
        <translation> Not looked through, their references are as before: %1.</translation>
    </message>
    <message>
        <source>Изменены ключи, на которые ссылаются записи других таблиц: %1. Ссылаются: %2. В базе данных ссылки вместе с ключами не меняются: после сохранения эти записи никуда не будут вести.</source>
        <translation>Keys that records of other tables refer to were changed: %1. Referring: %2. In a database the references do not change with the keys: after a save these records will lead nowhere.</translation>
    </message>
</context>
<context>
    <name>LockWait</name>
    <message>
        <source>Папку сейчас сохраняет другая программа; ждём, пока она закончит…</source>
        <translation>Another program is saving into the folder now; waiting for it to finish…</translation>
    </message>
    <message>
        <source>Не ждать</source>
        <translation>Don&apos;t wait</translation>
    </message>
    <message>
        <source>Сохранение ждёт</source>
        <translation>The save is waiting</translation>
    </message>
</context>
<context>
    <name>MainMenu</name>
    <message>
        <source>&amp;Файл</source>
        <translation>&amp;File</translation>
    </message>
    <message>
        <source>&amp;Правка</source>
        <translation>&amp;Edit</translation>
    </message>
    <message>
        <source>&amp;Таблица</source>
        <translation>&amp;Table</translation>
    </message>
    <message>
        <source>&amp;Справка</source>
        <translation>&amp;Help</translation>
    </message>
    <message>
        <source>&amp;Сохранить</source>
        <translation>&amp;Save</translation>
    </message>
    <message>
        <source>&amp;Открыть папку…</source>
        <translation>&amp;Open folder…</translation>
    </message>
    <message>
        <source>&amp;Последние папки</source>
        <translation>&amp;Recent folders</translation>
    </message>
    <message>
        <source>Сохранить &amp;поверх</source>
        <translation>Save &amp;over</translation>
    </message>
    <message>
        <source>П&amp;еречитать</source>
        <translation>Re&amp;load</translation>
    </message>
    <message>
        <source>&amp;Восстановить несохранённое</source>
        <translation>Restore &amp;unsaved edits</translation>
    </message>
    <message>
        <source>В&amp;ыход</source>
        <translation>E&amp;xit</translation>
    </message>
    <message>
        <source>&amp;Отменить</source>
        <translation>&amp;Undo</translation>
    </message>
    <message>
        <source>&amp;Повторить</source>
        <translation>&amp;Redo</translation>
    </message>
    <message>
        <source>&amp;Найти…</source>
        <translation>&amp;Find…</translation>
    </message>
    <message>
        <source>Найти &amp;далее</source>
        <translation>Find &amp;next</translation>
    </message>
    <message>
        <source>Найти &amp;ранее</source>
        <translation>Find &amp;previous</translation>
    </message>
    <message>
        <source>&amp;О программе</source>
        <translation>&amp;About</translation>
    </message>
    <message>
        <source>О программе</source>
        <translation>About</translation>
    </message>
    <message>
        <source>&lt;p&gt;&lt;b&gt;%1&lt;/b&gt;, версия %2&lt;/p&gt;&lt;p&gt;Учет транспортных средств и их владельцев: шесть таблиц в текстовых файлах одной папки, их просмотр, правка и сохранение с проверкой ссылок между ними.&lt;/p&gt;</source>
        <translation>&lt;p&gt;&lt;b&gt;%1&lt;/b&gt;, version %2&lt;/p&gt;&lt;p&gt;A registry of motor vehicles and their owners: six tables in text files of one folder, to view, edit and save, with the references between them checked.&lt;/p&gt;</translation>
    </message>
    <message>
        <source>(нет)</source>
        <translation>(none)</translation>
    </message>
</context>
<context>
    <name>NewRecords</name>
    <message>
        <source>Со&amp;здать запись</source>
        <translation>Cr&amp;eate record</translation>
    </message>
    <message>
        <source>Со&amp;здать %1 %2</source>
        <translation>Cr&amp;eate %1 %2</translation>
    </message>
    <message>
        <source>Новая запись «%1»: заполните строку и сохраните (Ctrl+S) — окно вернётся к таблице «%2».</source>
        <translation>New record “%1”: fill in the row and save (Ctrl+S) — the window goes back to the table “%2”.</translation>
    </message>
    <message>
        <source>возврат к таблице</source>
        <translation>going back to the table</translation>
    </message>
    <message>
        <source>Запись «%1» сохранена; снова таблица «%2», строка %3.</source>
        <translation>Record “%1” saved; back in the table “%2”, row %3.</translation>
    </message>
</context>
<context>
    <name>Orientation</name>
    <message numerus="yes">
        <source>строк: %1</source>
        <translation>
            <numerusform>%1 row</numerusform>
            <numerusform>%1 rows</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>показано %1 из %2 строк</source>
        <translation>
            <numerusform>%1 of %2 row shown</numerusform>
            <numerusform>%1 of %2 rows shown</numerusform>
        </translation>
    </message>
    <message>
        <source>Учет транспортных средств и их владельцев — %1[*]</source>
        <translation>Vehicles and their owners — %1[*]</translation>
    </message>
    <message>
        <source>база данных %1</source>
        <translation>database %1</translation>
    </message>
</context>
<context>
    <name>PrintedPages</name>
    <message>
        <source>Папка: %1</source>
        <translation>Folder: %1</translation>
    </message>
    <message>
        <source>Нет строк</source>
        <translation>No rows</translation>
    </message>
    <message>
        <source>Страница %1 из %2</source>
        <translation>Page %1 of %2</translation>
    </message>
</context>
<context>
    <name>RecordCard</name>
    <message>
        <source>&amp;Карточка записи</source>
        <translation>Record &amp;card</translation>
    </message>
    <message>
        <source>Закрыть</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>Отменить</source>
        <translation>Undo</translation>
    </message>
    <message>
        <source>Повторить</source>
        <translation>Redo</translation>
    </message>
    <message>
        <source>Карточка записи — %1</source>
        <translation>Record card — %1</translation>
    </message>
    <message>
        <source>Нет текущей строки</source>
        <translation>No current row</translation>
    </message>
    <message>
        <source>Строка %1 из %2</source>
        <translation>Row %1 of %2</translation>
    </message>
    <message>
        <source>Замечаний нет.</source>
        <translation>No remarks.</translation>
    </message>
    <message>
        <source>Не принято в поле «%1»: %2.</source>
        <translation>Not taken in the field “%1”: %2.</translation>
    </message>
</context>
<context>
    <name>RecoveryKeeping</name>
    <message>
        <source>не записано</source>
        <translation>not written</translation>
    </message>
    <message>
        <source>Несохранённые правки не удалось сберечь: %1.</source>
        <translation>The unsaved edits could not be kept: %1.</translation>
    </message>
    <message>
        <source> Закройте окно ещё раз, чтобы выйти без них.</source>
        <translation> Close the window again to leave without them.</translation>
    </message>
    <message>
        <source> Остались несохранённые правки прошлого сеанса: «%1» — Файл › Восстановить несохранённое.</source>
        <translation> Unsaved edits of a past session remain: “%1” — File › Restore unsaved edits.</translation>
    </message>
    <message>
        <source>Несохранённые правки «%1» не читаются: файл %2 повреждён.</source>
        <translation>The unsaved edits of “%1” cannot be read: the file %2 is damaged.</translation>
    </message>
    <message>
        <source>восстановление правок</source>
        <translation>restoring edits</translation>
    </message>
    <message>
        <source>Восстановлены несохранённые правки «%1»: строк %2. Ctrl+S сохранит их, Ctrl+Z вернёт таблицу из файла.</source>
        <translation>Unsaved edits of “%1” restored: rows: %2. Ctrl+S saves them, Ctrl+Z brings the table back from the file.</translation>
    </message>
    <message>
        <source>Несохранённые правки в базе данных не сберегаются в файлы восстановления: сохраните их (Ctrl+S) или повторите, чтобы продолжить без них.</source>
        <translation>Unsaved edits in a database are not kept in recovery files: save them (Ctrl+S), or try again to go on without them.</translation>
    </message>
</context>
<context>
    <name>ReviewedRows</name>
    <message>
        <source>1 (да)</source>
        <translation>1 (yes)</translation>
    </message>
    <message>
        <source>0 (нет)</source>
        <translation>0 (no)</translation>
    </message>
    <message>
        <source>«%1» запишется как %2</source>
        <translation>“%1” will be written as %2</translation>
    </message>
    <message>
        <source>поле «%1»: %2</source>
        <translation>field “%1”: %2</translation>
    </message>
    <message>
        <source>не сохранится: %1</source>
        <translation>will not be saved: %1</translation>
    </message>
    <message>
        <source>Строка</source>
        <translation>Row</translation>
    </message>
    <message>
        <source>Запись</source>
        <translation>Record</translation>
    </message>
    <message>
        <source>Поле</source>
        <translation>Field</translation>
    </message>
    <message>
        <source>Что будет при сохранении</source>
        <translation>What a save will do</translation>
    </message>
</context>
<context>
    <name>RowCommands</name>
    <message>
        <source>&amp;Вырезать</source>
        <translation>Cu&amp;t</translation>
    </message>
    <message>
        <source>&amp;Копировать</source>
        <translation>&amp;Copy</translation>
    </message>
    <message>
        <source>Вст&amp;авить</source>
        <translation>&amp;Paste</translation>
    </message>
    <message>
        <source>О&amp;чистить ячейки</source>
        <translation>C&amp;lear cells</translation>
    </message>
    <message>
        <source>&amp;Удалить строки</source>
        <translation>&amp;Delete rows</translation>
    </message>
    <message>
        <source>Вставить с&amp;троку</source>
        <translation>&amp;Insert row</translation>
    </message>
    <message>
        <source>&amp;Добавить объект</source>
        <translation>&amp;Add record</translation>
    </message>
</context>
<context>
    <name>RowJudging</name>
    <message>
        <source>латинскими буквами там, где у вас русские</source>
        <translation>with Latin letters where yours are Cyrillic</translation>
    </message>
    <message>
        <source>русскими буквами там, где у вас латинские</source>
        <translation>with Cyrillic letters where yours are Latin</translation>
    </message>
    <message>
        <source>другими буквами, похожими на ваши</source>
        <translation>with other letters that look like yours</translation>
    </message>
    <message>
        <source>; похоже на «%1», но оно написано %2</source>
        <translation>; it looks like “%1”, but that is written %2</translation>
    </message>
    <message>
        <source>не заполнено поле %1</source>
        <translation>the field %1 is empty</translation>
    </message>
    <message>
        <source>в поле %1 есть слово, начинающееся с «&lt;», а файл не может хранить такие слова</source>
        <translation>the field %1 holds a word beginning with “&lt;”, which the file cannot hold</translation>
    </message>
    <message>
        <source>в поле %1 нужен номер больше нуля</source>
        <translation>the field %1 needs a number above zero</translation>
    </message>
    <message>
        <source>поле %1: %2</source>
        <translation>field %1: %2</translation>
    </message>
    <message>
        <source>поле %1 ссылается на несуществующую запись</source>
        <translation>the field %1 refers to a record that does not exist</translation>
    </message>
    <message>
        <source>Строка не будет сохранена: %1.</source>
        <translation>The row will not be saved: %1.</translation>
    </message>
    <message>
        <source>Внимание: «%1» в поле %2 — не дата вида ДД.ММ.ГГГГ (например, 28.02.2024); сохранится как набрано.</source>
        <translation>Warning: “%1” in the field %2 is not a date of the form DD.MM.YYYY (such as 28.02.2024); it is saved as typed.</translation>
    </message>
    <message>
        <source>Внимание: «%1» в поле %2 не похоже на номер вида А123ВС 77; сохранится как набрано.</source>
        <translation>Warning: “%1” in the field %2 does not look like a plate such as А123ВС 77; it is saved as typed.</translation>
    </message>
    <message>
        <source>Внимание: «%1» в поле %2 не читается как число, будет сохранено 0.</source>
        <translation>Warning: “%1” in the field %2 does not read as a number; 0 will be saved.</translation>
    </message>
    <message>
        <source>Внимание: в поле %1 «%2» вместо 1 или 0, будет сохранено 0 (нет).</source>
        <translation>Warning: the field %1 holds “%2” instead of 1 or 0; 0 (no) will be saved.</translation>
    </message>
    <message>
        <source>Внимание: ключ «%1» уже есть в строке %2: на эту запись нельзя будет сослаться.</source>
        <translation>Warning: the key “%1” is already in row %2: nothing will be able to refer to this record.</translation>
    </message>
</context>
<context>
    <name>RowWarnings</name>
    <message>
        <source>Не принято: %1.</source>
        <translation>Not taken: %1.</translation>
    </message>
    <message>
        <source>эти ключи</source>
        <translation>these keys</translation>
    </message>
    <message>
        <source>После сохранения эти ссылки никуда не будут вести (Ctrl+Z вернёт).</source>
        <translation>After a save these references will lead nowhere (Ctrl+Z brings them back).</translation>
    </message>
    <message>
        <source>Сохранение предложит изменить и их (Ctrl+Z вернёт ключ).</source>
        <translation>A save will offer to change them too (Ctrl+Z brings the key back).</translation>
    </message>
    <message>
        <source>%1: на %2 ссылаются записи других таблиц: %3. %4</source>
        <translation>%1: records of other tables refer to %2: %3. %4</translation>
    </message>
    <message>
        <source>Удалены строки</source>
        <translation>Rows deleted</translation>
    </message>
    <message>
        <source>Изменён ключ</source>
        <translation>Key changed</translation>
    </message>
</context>
<context>
    <name>SaveMerge</name>
    <message>
        <source>%1: удалена в файле, будет записана снова</source>
        <translation>%1: deleted in the file, will be written again</translation>
    </message>
    <message>
        <source>%1: изменена в файле, будет удалена</source>
        <translation>%1: changed in the file, will be deleted</translation>
    </message>
    <message>
        <source>%1: добавлена в файле, будет удалена</source>
        <translation>%1: added in the file, will be deleted</translation>
    </message>
    <message>
        <source>%1 «%2» станет «%3»</source>
        <translation>%1 “%2” will become “%3”</translation>
    </message>
    <message>
        <source>&amp;Объединить</source>
        <translation>&amp;Merge</translation>
    </message>
    <message>
        <source>Перечитать</source>
        <translation>Reload</translation>
    </message>
    <message>
        <source>Соединить ваши правки с изменениями файла, сделанными другой программой; записи, изменённые обеими, — на ваш выбор</source>
        <translation>Join your edits with the changes another program made to the file; records changed by both are yours to choose</translation>
    </message>
    <message>
        <source>Загрузить файл как он есть; ваши правки вернёт Ctrl+Z</source>
        <translation>Load the file as it is; Ctrl+Z brings your edits back</translation>
    </message>
    <message>
        <source>Файл %1 изменён другой программой. «Перечитать» загрузит его (ваши правки вернёт Ctrl+Z), «Объединить» соединит его изменения с вашими.</source>
        <translation>The file %1 was changed by another program. “Reload” loads it (Ctrl+Z brings your edits back), “Merge” joins its changes with yours.</translation>
    </message>
    <message>
        <source>Файл изменён</source>
        <translation>File changed</translation>
    </message>
    <message>
        <source>%1 изменён другой программой после загрузки, ничего не сохранено.</source>
        <translation>%1 was changed by another program after it was loaded; nothing was saved.</translation>
    </message>
    <message>
        <source>«Объединить» соединит его изменения с вашими; записи, изменённые и там, и здесь, покажет для выбора. «Сохранить поверх» сначала покажет, что будет затёрто.</source>
        <translation>“Merge” joins its changes with yours and shows the records changed both there and here for you to choose. “Save over” first shows what would be overwritten.</translation>
    </message>
    <message>
        <source>Сохранить &amp;поверх…</source>
        <translation>Save &amp;over…</translation>
    </message>
    <message>
        <source>Отмена</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Объединение таблицы «%1» с файлом…</source>
        <translation>Merging the table “%1” with the file…</translation>
    </message>
    <message>
        <source>Не объединено, таблица осталась как была: </source>
        <translation>Not merged, the table is as it was: </translation>
    </message>
    <message>
        <source>Не объединено: таблица и файл остались как были.</source>
        <translation>Not merged: the table and the file are as they were.</translation>
    </message>
    <message>
        <source>объединение с файлом</source>
        <translation>merge with the file</translation>
    </message>
    <message>
        <source>Объединено: ваших правок сверх файла нет, таблица — как в %1, записей: %2.</source>
        <translation>Merged: you have no edits beyond the file; the table is as in %1, records: %2.</translation>
    </message>
    <message>
        <source> Объединённые записи остались в таблице; Ctrl+Z вернёт её прежней.</source>
        <translation> The merged records stay in the table; Ctrl+Z brings back the table as it was.</translation>
    </message>
    <message>
        <source> Объединено с изменениями файла: оттуда записей %1, ваших %2, по вашему выбору %3.</source>
        <translation> Merged with the file&apos;s changes: records from there: %1, yours: %2, by your choice: %3.</translation>
    </message>
    <message>
        <source>Сравнение таблицы «%1» с файлом…</source>
        <translation>Comparing the table “%1” with the file…</translation>
    </message>
    <message>
        <source>…и ещё %1 (в подробностях).</source>
        <translation>…and %1 more (in the details).</translation>
    </message>
    <message>
        <source>Сохранить поверх?</source>
        <translation>Save over?</translation>
    </message>
    <message>
        <source>Сохранение поверх отменит изменения, которые другая программа внесла в %1, — записей: %2.</source>
        <translation>Saving over undoes the changes another program made to %1 — records: %2.</translation>
    </message>
    <message>
        <source>Сохранить &amp;поверх</source>
        <translation>Save &amp;over</translation>
    </message>
    <message>
        <source>Таблица изменена</source>
        <translation>Table changed</translation>
    </message>
    <message>
        <source>Таблицу «%1» после загрузки сохранил другой клерк, ничего не сохранено.</source>
        <translation>Another clerk saved the table “%1” after it was loaded; nothing was saved.</translation>
    </message>
</context>
<context>
    <name>SaveReview</name>
    <message>
        <source>Сохранение таблицы «%1»</source>
        <translation>Saving the table “%1”</translation>
    </message>
    <message>
        <source>Ничего ещё не записано. Щелчок или Enter на строке — перейти к её ячейке, не сохраняя. «Сохранить без них» запишет остальные строки; несохранённые останутся в таблице с «*» в заголовке, их можно исправить и сохранить потом.</source>
        <translation>Nothing is written yet. A click or Enter on a line goes to its cell without saving. “Save without them” writes the other rows; the unsaved ones stay in the table with “*” in the title, to be corrected and saved later.</translation>
    </message>
    <message>
        <source>Сохранить без них</source>
        <translation>Save without them</translation>
    </message>
    <message>
        <source>Отмена</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Не будут сохранены строк: %1; будут сохранены иначе, чем показаны: %2.</source>
        <translation>Rows that will not be saved: %1; rows that will be saved other than shown: %2.</translation>
    </message>
    <message>
        <source>Не сохранено. Строка %1%2: %3.</source>
        <translation>Not saved. Row %1%2: %3.</translation>
    </message>
    <message>
        <source>Не сохранено: ничего не записано.</source>
        <translation>Not saved: nothing was written.</translation>
    </message>
</context>
<context>
    <name>ShownLoad</name>
    <message>
        <source>«%1»</source>
        <translation>“%1”</translation>
    </message>
    <message>
        <source>Строк %1, читаются таблицы %2…</source>
        <translation>%1 rows, reading the tables %2…</translation>
    </message>
    <message>
        <source>Загрузка таблицы «%1»: строк %2, %3 %…</source>
        <translation>Loading the table “%1”: %2 rows, %3 %…</translation>
    </message>
    <message>
        <source>Загрузка таблицы «%1»…</source>
        <translation>Loading the table “%1”…</translation>
    </message>
    <message>
        <source> Править, сохранять, искать и сортировать её можно будет, когда она загрузится целиком.</source>
        <translation> It can be edited, saved, searched and sorted once it is loaded whole.</translation>
    </message>
    <message>
        <source> Окно закроется, когда она загрузится.</source>
        <translation> The window closes once it is loaded.</translation>
    </message>
</context>
<context>
    <name>StatusLine</name>
    <message>
        <source>Последние сообщения (%1)</source>
        <translation>Recent messages (%1)</translation>
    </message>
    <message>
        <source>Сообщений пока не было.</source>
        <translation>No messages yet.</translation>
    </message>
</context>
<context>
    <name>StatusReport</name>
    <message>
        <source>выполнить %1 для</source>
        <translation>run %1 on</translation>
    </message>
    <message>
        <source>Резервная копия прежней версии не сделана (%1).</source>
        <translation>No backup of the former version was made (%1).</translation>
    </message>
    <message>
        <source>Владелец и группа файла не сохранены: файл теперь ваш (%1).</source>
        <translation>The file&apos;s owner and group were not kept: the file is now yours (%1).</translation>
    </message>
    <message>
        <source>Файловая система не поддерживает блокировку: одновременные сохранения из других программ не были исключены.</source>
        <translation>The file system does not support locking: saves by other programs at the same time were not ruled out.</translation>
    </message>
    <message>
        <source>Резервная копия не сделана: «%1» — ссылка или папка другого пользователя, она не используется.</source>
        <translation>No backup was made: “%1” is a link or another user&apos;s folder, and it is not used.</translation>
    </message>
    <message>
        <source>Часы, похоже, отстают: резервная копия «%1» помечена более поздним временем, чем сейчас.</source>
        <translation>The clock seems to be behind: the backup “%1” bears a later time than now.</translation>
    </message>
    <message>
        <source>нет места на диске</source>
        <translation>no space left on the disk</translation>
    </message>
    <message>
        <source>превышена дисковая квота</source>
        <translation>disk quota exceeded</translation>
    </message>
    <message>
        <source>файл больше допустимого размера</source>
        <translation>the file is larger than allowed</translation>
    </message>
    <message>
        <source>нет прав доступа</source>
        <translation>permission denied</translation>
    </message>
    <message>
        <source>операция не разрешена</source>
        <translation>operation not permitted</translation>
    </message>
    <message>
        <source>файловая система только для чтения</source>
        <translation>read-only file system</translation>
    </message>
    <message>
        <source>нет такого файла или папки</source>
        <translation>no such file or folder</translation>
    </message>
    <message>
        <source>часть пути — не папка</source>
        <translation>a part of the path is not a folder</translation>
    </message>
    <message>
        <source>это папка</source>
        <translation>it is a folder</translation>
    </message>
    <message>
        <source>файл с таким именем уже есть</source>
        <translation>a file of that name already exists</translation>
    </message>
    <message>
        <source>папка не пуста</source>
        <translation>the folder is not empty</translation>
    </message>
    <message>
        <source>слишком много символьных ссылок подряд или ссылка, по которой не переходят</source>
        <translation>too many symbolic links in a row, or a link that is not followed</translation>
    </message>
    <message>
        <source>слишком длинное имя файла</source>
        <translation>the file name is too long</translation>
    </message>
    <message>
        <source>слишком много ссылок на файл</source>
        <translation>too many links to the file</translation>
    </message>
    <message>
        <source>файлы на разных файловых системах</source>
        <translation>the files are on different file systems</translation>
    </message>
    <message>
        <source>файл или устройство занято</source>
        <translation>the file or device is busy</translation>
    </message>
    <message>
        <source>файл занят: он выполняется как программа</source>
        <translation>the file is busy: it is running as a program</translation>
    </message>
    <message>
        <source>ошибка ввода-вывода на диске</source>
        <translation>input/output error on the disk</translation>
    </message>
    <message>
        <source>ресурс временно недоступен, попробуйте ещё раз</source>
        <translation>resource temporarily unavailable, try again</translation>
    </message>
    <message>
        <source>операция прервана</source>
        <translation>the operation was interrupted</translation>
    </message>
    <message>
        <source>блокировки файлов недоступны</source>
        <translation>file locks are not available</translation>
    </message>
    <message>
        <source>открыто слишком много файлов</source>
        <translation>too many open files</translation>
    </message>
    <message>
        <source>в системе открыто слишком много файлов</source>
        <translation>too many open files in the system</translation>
    </message>
    <message>
        <source>не хватает памяти</source>
        <translation>out of memory</translation>
    </message>
    <message>
        <source>недопустимый аргумент</source>
        <translation>invalid argument</translation>
    </message>
    <message>
        <source>нет такого устройства или у канала нет читающей стороны</source>
        <translation>no such device, or the pipe has no reader</translation>
    </message>
    <message>
        <source>нет такого устройства</source>
        <translation>no such device</translation>
    </message>
    <message>
        <source>читающая сторона канала закрыта</source>
        <translation>the reading end of the pipe is closed</translation>
    </message>
    <message>
        <source>файл на сетевом диске больше не доступен</source>
        <translation>the file on the network drive is no longer available</translation>
    </message>
    <message>
        <source>истекло время ожидания</source>
        <translation>timed out</translation>
    </message>
    <message>
        <source>операция не поддерживается</source>
        <translation>operation not supported</translation>
    </message>
    <message>
        <source>файл не открыт</source>
        <translation>the file is not open</translation>
    </message>
    <message>
        <source>не удалось %1 «%2»: %3</source>
        <translation>could not %1 “%2”: %3</translation>
    </message>
    <message>
        <source>Файла %1 нет: таблица «%2» пуста, сохранение создаст файл.</source>
        <translation>There is no file %1: the table “%2” is empty; a save creates the file.</translation>
    </message>
    <message>
        <source>%1 — не обычный файл (папка, канал или устройство): таблица «%2» не прочитана, и сохранение его не заменит.</source>
        <translation>%1 is not a regular file (a folder, pipe or device): the table “%2” was not read, and a save will not replace it.</translation>
    </message>
    <message>
        <source>Таблица «%1» не прочитана: %2.</source>
        <translation>The table “%1” was not read: %2.</translation>
    </message>
    <message>
        <source>ошибка чтения</source>
        <translation>read error</translation>
    </message>
    <message>
        <source>Таблица «%1» не прочитана из базы данных: %2.</source>
        <translation>The table “%1” was not read from the database: %2.</translation>
    </message>
    <message numerus="yes">
        <source>«%1»: прочитано записей: %2.</source>
        <translation>
            <numerusform>“%1”: %2 record read.</numerusform>
            <numerusform>“%1”: %2 records read.</numerusform>
        </translation>
    </message>
    <message>
        <source> Чтение %1 остановилось на строке %2: запись там не читается, %3 байт файла не прочитано. Следующее сохранение оставит весь прежний файл в папке %4.</source>
        <translation> Reading %1 stopped at line %2: the record there cannot be read, %3 bytes of the file were not read. The next save keeps the whole former file in the folder %4.</translation>
    </message>
    <message>
        <source>Не сохранено: в сетке меньше столбцов, чем в таблице.</source>
        <translation>Not saved: the grid has fewer columns than the table.</translation>
    </message>
    <message>
        <source>Не сохранено: не читается файл %1, по которому проверяются ссылки; без него ни одна строка не прошла бы проверку.</source>
        <translation>Not saved: the file %1, by which references are checked, cannot be read; without it no row would pass the check.</translation>
    </message>
    <message>
        <source>Не сохранено: %1 — не обычный файл (папка, канал или устройство), он не заменяется.</source>
        <translation>Not saved: %1 is not a regular file (a folder, pipe or device); it is not replaced.</translation>
    </message>
    <message>
        <source>Не сохранено: %1 изменён другой программой после загрузки. Файл › «Перечитать» загрузит его (ваши правки вернёт Ctrl+Z), «Сохранить поверх» запишет таблицу поверх него.</source>
        <translation>Not saved: %1 was changed by another program after it was loaded. File › “Reload” loads it (Ctrl+Z brings your edits back), “Save over” writes the table over it.</translation>
    </message>
    <message>
        <source>Не сохранено: папку сейчас сохраняет другая программа. Попробуйте ещё раз.</source>
        <translation>Not saved: another program is saving into the folder now. Try again.</translation>
    </message>
    <message>
        <source>Не сохранено: «%1» — ссылка, которую сделал другой пользователь, на файл, который ему не принадлежит; по ней ничего не записывается.</source>
        <translation>Not saved: “%1” is a link made by another user to a file that user does not own; nothing is written through it.</translation>
    </message>
    <message>
        <source>Не сохранено, файл %1 остался прежним: %2.</source>
        <translation>Not saved, the file %1 is as it was: %2.</translation>
    </message>
    <message>
        <source>Не сохранено: этой учётной записи базы данных разрешено только читать реестр, не изменять его (%1).</source>
        <translation>Not saved: this database account may only read the registry, not change it (%1).</translation>
    </message>
    <message>
        <source>Не сохранено, таблица в базе данных осталась прежней: %1.</source>
        <translation>Not saved, the table in the database is as it was: %1.</translation>
    </message>
    <message numerus="yes">
        <source>Сохранено в %1 записей: %2.</source>
        <translation>
            <numerusform>Saved to %1: %2 record.</numerusform>
            <numerusform>Saved to %1: %2 records.</numerusform>
        </translation>
    </message>
    <message>
        <source> Не сохранено строк: %1; первая — строка %2%3: %4.</source>
        <translation> Rows not saved: %1; the first is row %2%3: %4.</translation>
    </message>
    <message>
        <source>в кодировке Windows-1251 нет символов «%1»</source>
        <translation>the Windows-1251 encoding has no characters “%1”</translation>
    </message>
    <message>
        <source>слово не может начинаться с «&lt;»</source>
        <translation>a word cannot begin with “&lt;”</translation>
    </message>
    <message>
        <source>Вставлено без символов «%1», которых нет в кодировке Windows-1251 (ячеек: %2).</source>
        <translation>Pasted without the characters “%1”, which the Windows-1251 encoding lacks (cells: %2).</translation>
    </message>
    <message>
        <source>Не вставлено ячеек: %1 — первая «%2»: %3.</source>
        <translation>Cells not pasted: %1 — the first “%2”: %3.</translation>
    </message>
    <message>
        <source>Не сохранено: таблицу «%1» после загрузки сохранил другой клерк. Файл › «Перечитать» загрузит её (ваши правки вернёт Ctrl+Z), «Объединить» соединит его изменения с вашими, «Сохранить поверх» запишет таблицу поверх них.</source>
        <translation>Not saved: another clerk saved the table “%1” after it was loaded. File › “Reload” loads it (Ctrl+Z brings your edits back), “Merge” joins their changes with yours, “Save over” writes the table over them.</translation>
    </message>
    <message>
        <source>базе данных</source>
        <translation>the database</translation>
    </message>
</context>
<context>
    <name>TablePrint</name>
    <message>
        <source>&amp;Печать…</source>
        <translation>&amp;Print…</translation>
    </message>
    <message>
        <source>Экспорт в P&amp;DF…</source>
        <translation>Export to P&amp;DF…</translation>
    </message>
    <message>
        <source>Экспорт в PDF</source>
        <translation>Export to PDF</translation>
    </message>
    <message>
        <source>Не напечатано: показано строк %1, печатается не больше %2. Отберите строки поиском с фильтром или выгрузите таблицу в CSV.</source>
        <translation>Not printed: %1 rows are shown, at most %2 are printed. Pick rows with a filtered find, or export the table to CSV.</translation>
    </message>
    <message>
        <source>да</source>
        <translation>yes</translation>
    </message>
    <message>
        <source>нет</source>
        <translation>no</translation>
    </message>
    <message>
        <source>Печать «%1»…</source>
        <translation>Printing “%1”…</translation>
    </message>
    <message>
        <source>PDF не создан.</source>
        <translation>No PDF was made.</translation>
    </message>
    <message>
        <source>PDF не записан: %1.</source>
        <translation>The PDF was not written: %1.</translation>
    </message>
    <message>
        <source>«%1» в %2: строк %3, страниц %4.</source>
        <translation>“%1” in %2: rows: %3, pages: %4.</translation>
    </message>
    <message>
        <source>Печать «%1»</source>
        <translation>Printing “%1”</translation>
    </message>
    <message>
        <source>Принтер не открылся: ничего не напечатано.</source>
        <translation>The printer did not open: nothing was printed.</translation>
    </message>
    <message>
        <source>«%1» напечатана: строк %2, страниц %3.</source>
        <translation>“%1” printed: rows: %2, pages: %3.</translation>
    </message>
</context>
<context>
    <name>TableSession</name>
    <message>
        <source>Загрузка таблицы «%1»…</source>
        <translation>Loading the table “%1”…</translation>
    </message>
    <message>
        <source>перечитывание таблицы</source>
        <translation>reloading the table</translation>
    </message>
    <message>
        <source>выбор таблицы</source>
        <translation>choosing a table</translation>
    </message>
    <message>
        <source> Несохранённые правки прежней таблицы вернёт Ctrl+Z.</source>
        <translation> Ctrl+Z brings back the unsaved edits of the former table.</translation>
    </message>
    <message>
        <source>Файл таблицы «%1» изменился с тех пор, как она была показана: Ctrl+Z не может вернуть её в точности. Показан файл, как он есть сейчас, с несохранёнными правками поверх: строк %2.</source>
        <translation>The file of the table “%1” changed since it was shown: Ctrl+Z cannot bring it back exactly. The file is shown as it is now, with the unsaved edits over it: rows: %2.</translation>
    </message>
    <message>
        <source>«%1» не вернулась в точности: показан её файл с несохранёнными правками поверх, строк %2.</source>
        <translation>“%1” did not come back exactly: its file is shown with the unsaved edits over it, rows: %2.</translation>
    </message>
    <message>
        <source>«%1» снова как была: строк %2%3.%4</source>
        <translation>“%1” is as it was: rows: %2%3.%4</translation>
    </message>
    <message>
        <source>, с несохранёнными правками</source>
        <translation>, with unsaved edits</translation>
    </message>
    <message>
        <source> Её файл изменился после загрузки, поэтому она возвращена из копии, которую хранила отмена.</source>
        <translation> Its file changed after it was loaded, so it was brought back from the copy that undo kept.</translation>
    </message>
    <message>
        <source>Сохранение отменено: ничего не записано.</source>
        <translation>Save cancelled: nothing was written.</translation>
    </message>
    <message>
        <source>Сохранение таблицы «%1»…</source>
        <translation>Saving the table “%1”…</translation>
    </message>
    <message>
        <source>%1: таблица ещё загружается, её строки ещё не все прочитаны.</source>
        <translation>%1: the table is still loading, not all of its rows have been read yet.</translation>
    </message>
    <message>
        <source>Отмена и повтор не выполнены</source>
        <translation>Undo and redo not done</translation>
    </message>
    <message>
        <source>Не сохранено</source>
        <translation>Not saved</translation>
    </message>
</context>
<context>
    <name>TableTransfer</name>
    <message>
        <source>CSV (*.csv);;Все файлы (*)</source>
        <translation>CSV (*.csv);;All files (*)</translation>
    </message>
    <message>
        <source>Экспорт в &amp;CSV…</source>
        <translation>Export to &amp;CSV…</translation>
    </message>
    <message>
        <source>Экспорт в CSV</source>
        <translation>Export to CSV</translation>
    </message>
    <message>
        <source>&amp;Импорт из CSV…</source>
        <translation>&amp;Import from CSV…</translation>
    </message>
    <message>
        <source>Импорт из CSV</source>
        <translation>Import from CSV</translation>
    </message>
    <message>
        <source>CSV не записан: %1.</source>
        <translation>The CSV was not written: %1.</translation>
    </message>
    <message>
        <source>«%1» в %2: строк %3.</source>
        <translation>“%1” in %2: rows: %3.</translation>
    </message>
    <message>
        <source>Не импортировано: «%1» не открылся (%2).</source>
        <translation>Not imported: “%1” did not open (%2).</translation>
    </message>
    <message>
        <source>Не импортировано: «%1» пуст.</source>
        <translation>Not imported: “%1” is empty.</translation>
    </message>
    <message>
        <source>Не импортировано: ни один столбец «%1» не назван как столбец таблицы «%2» (%3).</source>
        <translation>Not imported: no column of “%1” is named like a column of the table “%2” (%3).</translation>
    </message>
    <message>
        <source>Импорт из «%1»: добавлено строк %2.</source>
        <translation>Import from “%1”: rows added: %2.</translation>
    </message>
    <message>
        <source>Из них сохранение оставит без записи %1 (строки отмечены).</source>
        <translation>Of these, a save will leave %1 unwritten (the rows are marked).</translation>
    </message>
    <message>
        <source>Не взято строк %1: в них ничего нет под столбцами таблицы.</source>
        <translation>Rows not taken: %1: they hold nothing under the table&apos;s columns.</translation>
    </message>
    <message>
        <source>Столбцы без места в таблице не взяты: %1.</source>
        <translation>Columns with no place in the table were not taken: %1.</translation>
    </message>
</context>
<context>
    <name>Tables</name>
    <message>
        <source>Категории</source>
        <translation>Categories</translation>
    </message>
    <message>
        <source>категорию</source>
        <translation>category</translation>
    </message>
    <message>
        <source>Топлива</source>
        <translation>Fuels</translation>
    </message>
    <message>
        <source>топливо</source>
        <translation>fuel</translation>
    </message>
    <message>
        <source>Модели</source>
        <translation>Models</translation>
    </message>
    <message>
        <source>модель</source>
        <translation>model</translation>
    </message>
    <message>
        <source>Техосмотры</source>
        <translation>Inspections</translation>
    </message>
    <message>
        <source>техосмотр</source>
        <translation>inspection</translation>
    </message>
    <message>
        <source>Владельцы</source>
        <translation>Owners</translation>
    </message>
    <message>
        <source>владельца</source>
        <translation>owner</translation>
    </message>
    <message>
        <source>Транспортные средства</source>
        <translation>Vehicles</translation>
    </message>
    <message>
        <source>транспортное средство</source>
        <translation>vehicle</translation>
    </message>
</context>
<context>
    <name>Translations</name>
    <message>
        <source>vehicle-registry: не удаётся открыть окно: нет дисплея, к которому можно подключиться. Без окна работают --check и --export-csv.
</source>
        <translation>vehicle-registry: cannot open the window: there is no display to connect to. --check and --export-csv work without a window.
</translation>
    </message>
</context>
<context>
    <name>UndoBound</name>
    <message>
        <source>Ctrl+Z больше не вернёт самые старые шаги (%1): отмена хранит не больше %2 МБ.</source>
        <translation>Ctrl+Z will no longer bring back the oldest steps (%1): undo keeps at most %2 MB.</translation>
    </message>
    <message>
        <source> Несохранённые правки «%1» из них сбережены в файле восстановления: Файл › Восстановить несохранённое.</source>
        <translation> The unsaved edits of “%1” among them are kept in the recovery file: File › Restore unsaved edits.</translation>
    </message>
    <message>
        <source> Несохранённые правки «%1» сберечь не удалось.</source>
        <translation> The unsaved edits of “%1” could not be kept.</translation>
    </message>
</context>
<context>
    <name>UndoCommands</name>
    <message>
        <source>правку</source>
        <translation>edit</translation>
    </message>
</context>
<context>
    <name>Unit1Form</name>
    <message>
        <source>Учет транспортных средств и их владельцев[*]</source>
        <translation>Vehicles and their owners[*]</translation>
    </message>
    <message>
        <source>Добавить объект</source>
        <translation>Add record</translation>
    </message>
    <message>
        <source>Сохранить изменения</source>
        <translation>Save changes</translation>
    </message>
</context>
<context>
    <name>WindowOutput</name>
    <message>
        <source>«%1» — папка, файл не записан</source>
        <translation>“%1” is a folder; the file was not written</translation>
    </message>
    <message>
        <source>«%1» — не обычный файл, он не записан</source>
        <translation>“%1” is not a regular file; it was not written</translation>
    </message>
</context>
</TS>
