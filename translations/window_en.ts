<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="ru">
<context>
    <name>Columns</name>
    <message>
        <source>Идентификатор</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Описание</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Название</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Энергия сгорания, (Дж/кг)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Номер талона</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Дата прохождения</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Допуск к эксплуатации</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Модель</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Марка</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Фирма</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Категория</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>нет категории с таким идентификатором</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Топливо</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>нет топлива с таким названием (важны регистр букв и пробелы)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Номер владельца</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Имя</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Адрес</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Телефон</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Это физ. лицо</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Гос. номер</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Номер тех. талона</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>нет техосмотра с таким номером талона</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>нет модели с таким названием (важны регистр букв и пробелы)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>нет владельца с таким номером</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ConflictDialog</name>
    <message>
        <source>Было при загрузке</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Теперь в файле</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>У вас</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>(записи не было)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>(запись удалена)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Объединение: «%1»</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Эти записи изменены и здесь, и в файле другой программой (%1). Выберите для каждой, какой ей быть: стрелками к строке, затем Пробел или Enter.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Объединить</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Отмена</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Версия</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>FindBar</name>
    <message>
        <source>Только совпадающие стро&amp;ки</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Не найдено</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Строка с найденным среди строк, где оно есть</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Найти:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Найти ранее (Shift+F3)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Найти далее (F3)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Закрыть (Esc)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Все столбцы</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>GridFinder</name>
    <message>
        <source>Поиск</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Поиск продолжен с начала</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Поиск продолжен с конца</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 из %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>строк: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>фильтр: «%1»</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>сортировка: %1 %2</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>JournalKeeping</name>
    <message>
        <source>Журнал несохранённых правок не записан: %1. Правка продолжается; Ctrl+S сохранит правки в таблицу.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Несохранённые правки «%1» не читаются: файл %2 повреждён.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>восстановление правок</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Восстановлены несохранённые правки «%1»: шагов правки %2, строк %3. Ctrl+S сохранит их, Ctrl+Z вернёт таблицу из файла.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Внимание: файл %1 изменён после начала правок; восстановлено шагов правки %2 из %3 поверх файла как он есть — проверьте строки перед сохранением. Правки сберегаются в журнале до сохранения, Ctrl+Z вернёт таблицу из файла.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>KeyReferences</name>
    <message>
        <source>%1 и ещё %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>папку сейчас сохраняет другая программа</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>файл изменился, пока его читали</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>это не обычный файл</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>файл не заменён</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Удаление строк</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Удалить строк: %1? На %2 ссылаются записи: %3. После сохранения эти ссылки никуда не будут вести.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Да</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Нет</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Изменить и ссылки на них? Изменены ключи, на которые ссылаются записи других таблиц: %1. Ссылаются: %2.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1Ссылки не будут изменены при %2: новый ключ уже есть у другой строки, и ссылки двух записей слились бы в одну. После сохранения они никуда не будут вести.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Изменённые ключи</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Изменить и ссылки</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Ссылки не менять</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Отмена</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source> Ссылки других таблиц не изменены.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source> В %1 изменены ссылки: %2.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source> В %1 ссылки не изменены, файл как был: %2.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source> Не просмотрены, ссылки в них прежние: %1.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>LockWait</name>
    <message>
        <source>Папку сейчас сохраняет другая программа; ждём, пока она закончит…</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Не ждать</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Сохранение ждёт</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>MainMenu</name>
    <message>
        <source>&amp;Файл</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Правка</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Таблица</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Справка</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Сохранить</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Открыть папку…</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Открыть папку с таблицами</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Последние папки</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Сохранить &amp;поверх</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>П&amp;еречитать</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Восстановить несохранённое</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>В&amp;ыход</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Отменить</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Повторить</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Найти…</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Найти &amp;далее</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Найти &amp;ранее</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;О программе</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>О программе</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&lt;p&gt;&lt;b&gt;%1&lt;/b&gt;, версия %2&lt;/p&gt;&lt;p&gt;Учет транспортных средств и их владельцев: шесть таблиц в текстовых файлах одной папки, их просмотр, правка и сохранение с проверкой ссылок между ними.&lt;/p&gt;</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>(нет)</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>NewRecords</name>
    <message>
        <source>Со&amp;здать запись</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Со&amp;здать %1 %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Новая запись «%1»: заполните строку и сохраните (Ctrl+S) — окно вернётся к таблице «%2».</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>возврат к таблице</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Запись «%1» сохранена; снова таблица «%2», строка %3.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>Orientation</name>
    <message numerus="yes">
        <source>строк: %1</source>
        <translation type="unfinished">
            <numerusform></numerusform>
            <numerusform></numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>показано %1 из %2 строк</source>
        <translation type="unfinished">
            <numerusform></numerusform>
            <numerusform></numerusform>
        </translation>
    </message>
    <message>
        <source>Учет транспортных средств и их владельцев — %1[*]</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>PrintedPages</name>
    <message>
        <source>Папка: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Нет строк</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Страница %1 из %2</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>RecordCard</name>
    <message>
        <source>&amp;Карточка записи</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Закрыть</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Отменить</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Повторить</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Карточка записи — %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Нет текущей строки</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Строка %1 из %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Замечаний нет.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Не принято в поле «%1»: %2.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>RecoveryKeeping</name>
    <message>
        <source>не записано</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Несохранённые правки не удалось сберечь: %1.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source> Закройте окно ещё раз, чтобы выйти без них.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source> Остались несохранённые правки прошлого сеанса: «%1» — Файл › Восстановить несохранённое.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Несохранённые правки «%1» не читаются: файл %2 повреждён.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>восстановление правок</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Восстановлены несохранённые правки «%1»: строк %2. Ctrl+S сохранит их, Ctrl+Z вернёт таблицу из файла.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ReviewedRows</name>
    <message>
        <source>1 (да)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>0 (нет)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>«%1» запишется как %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>поле «%1»: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>не сохранится: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Строка</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Запись</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Поле</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Что будет при сохранении</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>RowCommands</name>
    <message>
        <source>&amp;Вырезать</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Копировать</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Вст&amp;авить</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>О&amp;чистить ячейки</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Удалить строки</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Вставить с&amp;троку</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Добавить объект</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>RowJudging</name>
    <message>
        <source>латинскими буквами там, где у вас русские</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>русскими буквами там, где у вас латинские</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>другими буквами, похожими на ваши</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>; похоже на «%1», но оно написано %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>не заполнено поле %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>в поле %1 есть слово, начинающееся с «&lt;», а файл не может хранить такие слова</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>в поле %1 нужен номер больше нуля</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>поле %1: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>поле %1 ссылается на несуществующую запись</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Строка не будет сохранена: %1.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Внимание: «%1» в поле %2 — не дата вида ДД.ММ.ГГГГ (например, 28.02.2024); сохранится как набрано.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Внимание: «%1» в поле %2 не похоже на номер вида А123ВС 77; сохранится как набрано.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Внимание: «%1» в поле %2 не читается как число, будет сохранено 0.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Внимание: в поле %1 «%2» вместо 1 или 0, будет сохранено 0 (нет).</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Внимание: ключ «%1» уже есть в строке %2: на эту запись нельзя будет сослаться.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>RowWarnings</name>
    <message>
        <source>Не принято: %1.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>эти ключи</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>После сохранения эти ссылки никуда не будут вести (Ctrl+Z вернёт).</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Сохранение предложит изменить и их (Ctrl+Z вернёт ключ).</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1: на %2 ссылаются записи других таблиц: %3. %4</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Удалены строки</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Изменён ключ</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>SaveMerge</name>
    <message>
        <source>%1: удалена в файле, будет записана снова</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1: изменена в файле, будет удалена</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1: добавлена в файле, будет удалена</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 «%2» станет «%3»</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Объединить</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Перечитать</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Соединить ваши правки с изменениями файла, сделанными другой программой; записи, изменённые обеими, — на ваш выбор</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Загрузить файл как он есть; ваши правки вернёт Ctrl+Z</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Файл %1 изменён другой программой. «Перечитать» загрузит его (ваши правки вернёт Ctrl+Z), «Объединить» соединит его изменения с вашими.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Файл изменён</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 изменён другой программой после загрузки, ничего не сохранено.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>«Объединить» соединит его изменения с вашими; записи, изменённые и там, и здесь, покажет для выбора. «Сохранить поверх» сначала покажет, что будет затёрто.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Сохранить &amp;поверх…</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Отмена</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Объединение таблицы «%1» с файлом…</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Не объединено, таблица осталась как была: </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Не объединено: таблица и файл остались как были.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>объединение с файлом</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Объединено: ваших правок сверх файла нет, таблица — как в %1, записей: %2.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source> Объединённые записи остались в таблице; Ctrl+Z вернёт её прежней.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source> Объединено с изменениями файла: оттуда записей %1, ваших %2, по вашему выбору %3.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Сравнение таблицы «%1» с файлом…</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>…и ещё %1 (в подробностях).</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Сохранить поверх?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Сохранение поверх отменит изменения, которые другая программа внесла в %1, — записей: %2.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Сохранить &amp;поверх</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>SaveReview</name>
    <message>
        <source>Сохранение таблицы «%1»</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ничего ещё не записано. Щелчок или Enter на строке — перейти к её ячейке, не сохраняя. «Сохранить без них» запишет остальные строки; несохранённые останутся в таблице с «*» в заголовке, их можно исправить и сохранить потом.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Сохранить без них</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Отмена</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Не будут сохранены строк: %1; будут сохранены иначе, чем показаны: %2.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Не сохранено. Строка %1%2: %3.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Не сохранено: ничего не записано.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>StatusLine</name>
    <message>
        <source>Последние сообщения (%1)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Сообщений пока не было.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>StatusReport</name>
    <message>
        <source>выполнить %1 для</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Резервная копия прежней версии не сделана (%1).</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Владелец и группа файла не сохранены: файл теперь ваш (%1).</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Файловая система не поддерживает блокировку: одновременные сохранения из других программ не были исключены.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Резервная копия не сделана: «%1» — ссылка или папка другого пользователя, она не используется.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Часы, похоже, отстают: резервная копия «%1» помечена более поздним временем, чем сейчас.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>нет места на диске</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>превышена дисковая квота</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>файл больше допустимого размера</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>нет прав доступа</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>операция не разрешена</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>файловая система только для чтения</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>нет такого файла или папки</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>часть пути — не папка</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>это папка</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>файл с таким именем уже есть</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>папка не пуста</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>слишком много символьных ссылок подряд или ссылка, по которой не переходят</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>слишком длинное имя файла</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>слишком много ссылок на файл</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>файлы на разных файловых системах</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>файл или устройство занято</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>файл занят: он выполняется как программа</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>ошибка ввода-вывода на диске</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>ресурс временно недоступен, попробуйте ещё раз</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>операция прервана</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>блокировки файлов недоступны</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>открыто слишком много файлов</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>в системе открыто слишком много файлов</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>не хватает памяти</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>недопустимый аргумент</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>нет такого устройства или у канала нет читающей стороны</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>нет такого устройства</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>читающая сторона канала закрыта</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>файл на сетевом диске больше не доступен</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>истекло время ожидания</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>операция не поддерживается</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>файл не открыт</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>не удалось %1 «%2»: %3</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Файла %1 нет: таблица «%2» пуста, сохранение создаст файл.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 — не обычный файл (папка, канал или устройство): таблица «%2» не прочитана, и сохранение его не заменит.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Таблица «%1» не прочитана: %2.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>ошибка чтения</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Таблица «%1» не прочитана из базы данных: %2.</source>
        <translation type="unfinished"></translation>
    </message>
    <message numerus="yes">
        <source>«%1»: прочитано записей: %2.</source>
        <translation type="unfinished">
            <numerusform></numerusform>
            <numerusform></numerusform>
        </translation>
    </message>
    <message>
        <source> Чтение %1 остановилось на строке %2: запись там не читается, %3 байт файла не прочитано. Следующее сохранение оставит весь прежний файл в папке %4.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Не сохранено: в сетке меньше столбцов, чем в таблице.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Не сохранено: не читается файл %1, по которому проверяются ссылки; без него ни одна строка не прошла бы проверку.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Не сохранено: %1 — не обычный файл (папка, канал или устройство), он не заменяется.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Не сохранено: %1 изменён другой программой после загрузки. Файл › «Перечитать» загрузит его (ваши правки вернёт Ctrl+Z), «Сохранить поверх» запишет таблицу поверх него.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Не сохранено: папку сейчас сохраняет другая программа. Попробуйте ещё раз.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Не сохранено: «%1» — ссылка, которую сделал другой пользователь, на файл, который ему не принадлежит; по ней ничего не записывается.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Не сохранено, файл %1 остался прежним: %2.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Не сохранено: этой учётной записи базы данных разрешено только читать реестр, не изменять его (%1).</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Не сохранено, таблица в базе данных осталась прежней: %1.</source>
        <translation type="unfinished"></translation>
    </message>
    <message numerus="yes">
        <source>Сохранено в %1 записей: %2.</source>
        <translation type="unfinished">
            <numerusform></numerusform>
            <numerusform></numerusform>
        </translation>
    </message>
    <message>
        <source> Не сохранено строк: %1; первая — строка %2%3: %4.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>в кодировке Windows-1251 нет символов «%1»</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>слово не может начинаться с «&lt;»</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Вставлено без символов «%1», которых нет в кодировке Windows-1251 (ячеек: %2).</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Не вставлено ячеек: %1 — первая «%2»: %3.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>TablePrint</name>
    <message>
        <source>&amp;Печать…</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Экспорт в P&amp;DF…</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Экспорт в PDF</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Не напечатано: показано строк %1, печатается не больше %2. Отберите строки поиском с фильтром или выгрузите таблицу в CSV.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>да</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>нет</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Печать «%1»…</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>PDF не создан.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>PDF не записан: %1.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>«%1» в %2: строк %3, страниц %4.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Печать «%1»</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Принтер не открылся: ничего не напечатано.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>«%1» напечатана: строк %2, страниц %3.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>TableSession</name>
    <message>
        <source>Загрузка таблицы «%1»…</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>перечитывание таблицы</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>выбор таблицы</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source> Несохранённые правки прежней таблицы вернёт Ctrl+Z.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Файл таблицы «%1» изменился с тех пор, как она была показана: Ctrl+Z не может вернуть её в точности. Показан файл, как он есть сейчас, с несохранёнными правками поверх: строк %2.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>«%1» не вернулась в точности: показан её файл с несохранёнными правками поверх, строк %2.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>«%1» снова как была: строк %2%3.%4</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>, с несохранёнными правками</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source> Её файл изменился после загрузки, поэтому она возвращена из копии, которую хранила отмена.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Сохранение отменено: ничего не записано.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Сохранение таблицы «%1»…</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>TableTransfer</name>
    <message>
        <source>CSV (*.csv);;Все файлы (*)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Экспорт в &amp;CSV…</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Экспорт в CSV</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Импорт из CSV…</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Импорт из CSV</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>CSV не записан: %1.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>«%1» в %2: строк %3.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Не импортировано: «%1» не открылся (%2).</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Не импортировано: «%1» пуст.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Не импортировано: ни один столбец «%1» не назван как столбец таблицы «%2» (%3).</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Импорт из «%1»: добавлено строк %2.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Из них сохранение оставит без записи %1 (строки отмечены).</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Не взято строк %1: в них ничего нет под столбцами таблицы.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Столбцы без места в таблице не взяты: %1.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>Tables</name>
    <message>
        <source>Категории</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>категорию</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Топлива</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>топливо</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Модели</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>модель</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Техосмотры</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>техосмотр</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Владельцы</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>владельца</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Транспортные средства</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>транспортное средство</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>UndoBound</name>
    <message>
        <source>Ctrl+Z больше не вернёт самые старые шаги (%1): отмена хранит не больше %2 МБ.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source> Несохранённые правки «%1» из них сбережены в файле восстановления: Файл › Восстановить несохранённое.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source> Несохранённые правки «%1» сберечь не удалось.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>UndoCommands</name>
    <message>
        <source>правку</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>Unit1Form</name>
    <message>
        <source>Учет транспортных средств и их владельцев[*]</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Добавить объект</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Сохранить изменения</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>WindowOutput</name>
    <message>
        <source>«%1» — папка, файл не записан</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>«%1» — не обычный файл, он не записан</source>
        <translation type="unfinished"></translation>
    </message>
</context>
</TS>
