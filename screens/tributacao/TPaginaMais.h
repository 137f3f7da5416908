#pragma once
// The consultation window's "Mais" page: the maker's links, the state, questions, the batch
// lookup, the tax reform's explanation, the product-photo option and the version.

#include <QWidget>

class QLabel;
class QVBoxLayout;
class TFoto;
class TFrm_tributacao;

class TPaginaMais : public QWidget
{
    Q_OBJECT

public:
    explicit TPaginaMais(TFrm_tributacao *janela);

    // The product-photo option: on while `Img_tab5_pro_sim` is shown.
    bool photosEnabled() const;
    // Shows the option as the user and the settings have it.
    void Mostra_Config_Foto();
    // Turns the option off (`Sender` is `Img_tab5_pro_sim`) or on, and keeps it.
    void Img_tab5_pro_simClick(QObject *Sender);

private:
    void buildLinhasMais(QWidget *conteudo, QVBoxLayout *col);
    QWidget *buildLinhaFoto(QWidget *conteudo);
    QWidget *buildLinhaMais(QWidget *parent, const QString &titulo, const QString &valor,
        const QString &nomeValor, const QString &nomeIcone, const QString &icone, TFoto **iconeCriado);

    void Img_tab5_siteClick();
    void Img_tab5_instaClick();
    void Img_tab5_estadoClick();
    void Img_tab5_duvidaClick();
    void Img_tab5_produtoClick();
    void Img_tab5_loteClick(); // opens the batch lookup window
    void Img_tab5_reformaClick(); // what changes with the tax reform, and the tables' versions

    TFrm_tributacao *m_janela;
    TFoto *Img_tab5_pro_sim = nullptr;
    TFoto *Img_tab5_pro_nao = nullptr;
    QLabel *Lbl_tab5_foto1 = nullptr;
};
