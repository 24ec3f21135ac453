<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="pt_BR">
<!-- Written by hand; built into the module by lrelease. -->
<context>
    <name>TF_Print_Form5</name>
    <message>
        <source>Relatorio</source>
        <extracomment>window caption (plain report window only)</extracomment>
        <translation>Relatorio</translation>
    </message>
    <message>
        <source>&amp;Visualiza</source>
        <extracomment>B_Visualiza caption</extracomment>
        <translation>&amp;Visualiza</translation>
    </message>
    <message>
        <source>&amp;Imprime</source>
        <extracomment>B_Imprime caption</extracomment>
        <translation>&amp;Imprime</translation>
    </message>
    <message>
        <source>&amp;Envia</source>
        <extracomment>B_Envia caption</extracomment>
        <translation>&amp;Envia</translation>
    </message>
    <message>
        <source>&amp;Sair</source>
        <extracomment>B_Sair caption</extracomment>
        <translation>&amp;Sair</translation>
    </message>
    <message>
        <source>Exibir o relatório em vídeo</source>
        <extracomment>B_Visualiza hint</extracomment>
        <translation>Exibir o relatório em vídeo</translation>
    </message>
    <message>
        <source>Imprimir o relatório</source>
        <extracomment>B_Imprime hint</extracomment>
        <translation>Imprimir o relatório</translation>
    </message>
    <message>
        <source>Enviar E-mail</source>
        <extracomment>B_Envia hint</extracomment>
        <translation>Enviar E-mail</translation>
    </message>
    <message>
        <source>Fechar a janela</source>
        <extracomment>B_Sair hint</extracomment>
        <translation>Fechar a janela</translation>
    </message>
</context>
<context>
    <name>MessageDialogs</name>
    <message>
        <source>Warning</source>
        <translation>Warning</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>Error</translation>
    </message>
    <message>
        <source>Information</source>
        <translation>Information</translation>
    </message>
    <message>
        <source>Confirm</source>
        <translation>Confirm</translation>
    </message>
    <message>
        <source>&amp;Yes</source>
        <translation>&amp;Yes</translation>
    </message>
    <message>
        <source>&amp;No</source>
        <translation>&amp;No</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>&amp;Abort</source>
        <translation>&amp;Abort</translation>
    </message>
    <message>
        <source>&amp;Retry</source>
        <translation>&amp;Retry</translation>
    </message>
    <message>
        <source>&amp;Ignore</source>
        <translation>&amp;Ignore</translation>
    </message>
    <message>
        <source>&amp;All</source>
        <translation>&amp;All</translation>
    </message>
    <message>
        <source>N&amp;o to All</source>
        <translation>N&amp;o to All</translation>
    </message>
    <message>
        <source>Yes to &amp;All</source>
        <translation>Yes to &amp;All</translation>
    </message>
    <message>
        <source>&amp;Help</source>
        <translation>&amp;Help</translation>
    </message>
</context>
</TS>
